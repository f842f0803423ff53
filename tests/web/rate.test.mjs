// The page's pace: ?rate=50 in the address gives about five passes a second,
// and the rate control changes a run that is going; at rates up to the frame
// rate every display is shown, whole, also in a run paced after it began.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, screenRows, screenSettled, sleep } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// Ten presentations make a pass. The band is wide for a loaded machine.
const kPassesPerSecond = { low: 2.5, high: 7.5 };
const kMeasureMs = 4000;

test('?rate=50 gives about five passes a second; rate 0 then runs to the end', async () => {
  const session = await openPage(chromium.browser, '?rate=50');
  await session.press('0', 'Enter');
  await session.waitFor('the first pass line',
    () => /Pass number/.test(window.digipatPage.screenText()));
  const from = { pass: await session.passNumber(), at: Date.now() };
  await sleep(kMeasureMs);
  const to = { pass: await session.passNumber(), at: Date.now() };
  const rate = (to.pass - from.pass) / ((to.at - from.at) / 1000);
  console.log(`at ?rate=50: ${rate.toFixed(2)} passes a second`);
  assert.ok(rate >= kPassesPerSecond.low && rate <= kPassesPerSecond.high,
    `${rate} passes a second (pass ${from.pass} to ${to.pass})`);

  // At rate 50 the rest of the run would take over three minutes.
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  const ended = await session.waitForEnd(90_000);
  assert.equal(ended.exitStatus, 0);
  assert.equal(await session.passNumber(), 1000);
  session.assertNoErrors();
}, { timeout: 180_000 });

// In the page: the presentation on the screen, counted from the run's first.
function presentationInPage() {
  const match = /Pass number +(\d+) +Character number +(\d+)/.exec(window.digipat.screenText());
  return match ? (Number(match[1]) - 1) * 10 + Number(match[2]) : 0;
}

// At 20 a second, a quarter of a second holds 5 presentations; a run that
// made up the time lost would hurry through 20 (a second's backlog) at once.
const kCalmRate = 20;
const kCalmWindowMs = 250;
const kMostInCalmWindow = 10;

// In the page: how far the screen moves on in the calm window from the
// moment that `arm` names, as {from, to}; the moment is taken in the page,
// before the program gets to run again.
function armProbe(arm) {
  const count = new Function(`return (${arm.count})()`);
  window.probe = null;
  const start = () => {
    const from = count();
    setTimeout(() => { window.probe = { from, to: count() }; }, arm.windowMs);
  };
  if (arm.on === 'visible') {
    const seen = () => {
      if (document.visibilityState !== 'visible') return;
      document.removeEventListener('visibilitychange', seen);
      start();
    };
    document.addEventListener('visibilitychange', seen);
  } else {
    window.startProbe = start;
  }
}

const probeResult = (session) =>
  session.waitFor('the calm window', () => window.probe, undefined, 10_000);

// Another tab in front for two seconds, this one frozen meanwhile or not.
async function awayFor(session, frozen) {
  const other = await session.page.browser().newPage();
  await other.bringToFront();
  const lifecycle = await session.page.createCDPSession();
  if (frozen) await lifecycle.send('Page.setWebLifecycleState', { state: 'frozen' });
  await sleep(2000);
  if (frozen) await lifecycle.send('Page.setWebLifecycleState', { state: 'active' });
  await lifecycle.detach();
  await session.page.bringToFront();
  await other.close();
}

// Each way the run is kept from going on for two seconds, then let go again.
const kInterruptions = [
  {
    name: 'a hold',
    on: 'resume',
    async run(session) {
      await session.page.evaluate(() => window.digipat.hold());
      await session.waitFor('the hold', () => window.digipat.held);
      await sleep(2000);
      await session.page.evaluate(() => {
        window.startProbe();
        window.digipat.resume();
      });
    },
  },
  { name: 'a hidden tab', on: 'visible', run: (session) => awayFor(session, false) },
  { name: 'a hidden, frozen tab', on: 'visible', run: (session) => awayFor(session, true) },
];

for (const { name, on, run } of kInterruptions) {
  test(`after ${name} the run goes on at its rate, without making up the time`, async () => {
    const session = await openPage(chromium.browser, `?rate=${kCalmRate}`);
    await session.press('4', 'Enter');
    await session.waitFor('the second pass', () => /Pass number +2 /.test(window.digipat.screenText()));
    await session.page.evaluate(armProbe,
      { on, windowMs: kCalmWindowMs, count: presentationInPage.toString() });
    await run(session);
    const { from, to } = await probeResult(session);
    assert.ok(to - from <= kMostInCalmWindow,
      `presentation ${from} to ${to} in the first ${kCalmWindowMs} ms after ${name}`);
    // And it does go on, at about its rate.
    const later = await session.page.evaluate(presentationInPage);
    await sleep(1000);
    const moved = (await session.page.evaluate(presentationInPage)) - later;
    assert.ok(moved >= kCalmRate / 4 && moved <= kCalmRate * 1.5, `${moved} in the next second`);
    session.assertNoErrors();
  }, { timeout: 120_000 });
}
test('the page starts at 20 a second; the rate control\'s last position is as fast as it can', async () => {
  const session = await openPage(chromium.browser);
  assert.equal(await session.page.evaluate(() => window.digipat.rate), 20);
  assert.equal(await session.page.$eval('#rate-value', (e) => e.textContent), '20 a second');
  const fastest = await session.page.$eval('#rate', (control) => {
    control.value = control.max;
    control.dispatchEvent(new Event('input'));
    return window.digipat.rate;
  });
  assert.equal(fastest, 0);
  await session.waitFor('the link', () => window.location.search === '?rate=fastest');
  assert.equal(await session.page.$eval('#rate', (e) => e.getAttribute('aria-valuetext')),
    'as fast as it can');
  session.assertNoErrors();
}, { timeout: 60_000 });

// In the page: from now on, every frame is looked at once the terminal has
// taken it. Each gives the presentation of the whole display it shows (the
// ten neuron lines and the pass line), or null when it shows no whole one.
function watchFrames() {
  const wholeDisplay = () => {
    const rows = window.digipat.screenText().split('\n');
    for (let neuron = 1; neuron <= 10; ++neuron) {
      const match = /^Neuron # +(\d+) +actual = +\.\d{4} +target = +[01]/.exec(rows[neuron - 1]);
      if (!match || Number(match[1]) !== neuron) return null;
    }
    const pass = /^Pass number +(\d+) +Character number +(\d+)/.exec(rows[11]);
    return pass ? (Number(pass[1]) - 1) * 10 + Number(pass[2]) : null;
  };
  window.framesShown = [];
  const write = window.Module.digipatWrite;
  window.Module.digipatWrite = (bytes) => {
    window.Module.digipatWithFrame(() => window.framesShown.push(wholeDisplay()));
    write(bytes);
  };
}

// The frames watched so far: each shows a whole display, and none of the
// presentations between the first and the last is left out. Gives how many
// presentations they went through.
async function assertEveryDisplayWhole(session, what) {
  const shown = await session.page.evaluate(() => window.framesShown);
  assert.ok(shown.length > 0, `${what}: no frame`);
  const broken = shown.findIndex((presentation) => presentation === null);
  assert.equal(broken, -1, `${what}: frame ${broken} of ${shown.length} shows no whole display`);
  const skipped = shown.findIndex((presentation, i) => i > 0 && presentation > shown[i - 1] + 1);
  assert.equal(skipped, -1, `${what}: presentations ${shown[skipped - 1]} to ${shown[skipped]} ` +
    `in one frame step, of ${JSON.stringify(shown)}`);
  return shown.at(-1) - shown[0];
}

// The frame rate: up to it every display has a frame of its own.
const kFrameRate = 60;
const kWatchMs = 2500;

test(`at ?rate=${kFrameRate} every display is shown whole`, async () => {
  const session = await openPage(chromium.browser, `?rate=${kFrameRate}`);
  await session.press('1', 'Enter');
  await session.waitFor('the first pass line', () => /Pass number/.test(window.digipat.screenText()));
  await session.page.evaluate(watchFrames);
  await sleep(kWatchMs);
  const moved = await assertEveryDisplayWhole(session, `at ?rate=${kFrameRate}`);
  // Enough displays to judge, also on a loaded machine.
  assert.ok(moved >= kFrameRate / 2, `only ${moved} presentations in ${kWatchMs} ms`);
  session.assertNoErrors();
}, { timeout: 120_000 });

// A rate the page keeps well within a run of 10,000 presentations.
const kLaterRate = 20;

test('a run paced after it began unpaced shows whole displays at its rate, and holds one', async () => {
  const session = await openPage(chromium.browser, '?rate=fastest');
  await session.press('8', 'Enter');
  // Paced from inside the page as soon as the first display shows: an
  // unpaced run would be over in seconds.
  await session.page.evaluate((rate) => new Promise((resolve) => {
    const look = () => {
      if (!/Pass number/.test(window.digipat.screenText())) {
        setTimeout(look, 0);
        return;
      }
      window.digipat.setRate(rate);
      resolve();
    };
    look();
  }), kLaterRate);
  await session.page.evaluate(watchFrames);
  await sleep(kWatchMs);
  const moved = await assertEveryDisplayWhole(session, 'after pacing');
  const expected = (kLaterRate * kWatchMs) / 1000;
  assert.ok(moved >= expected / 4 && moved <= expected * 1.5,
    `${moved} presentations in ${kWatchMs} ms at ${kLaterRate} a second`);

  // A pause holds the whole display, whose clear has not yet begun.
  await session.press('Control+s');
  await session.waitFor('the hold', () => window.digipat.held);
  const held = await screenSettled(session);
  const rows = screenRows(held);
  rows.slice(0, 10).forEach((row, index) =>
    assert.match(row, new RegExp(`^Neuron # +${index + 1} +actual = `), `held screen:\n${held}`));
  assert.match(rows[11], /^Pass number +\d+ +Character number +\d+/, `held screen:\n${held}`);
  await sleep(1000);
  assert.equal(await session.screenText(), held, 'the screen changed while held');
  await session.press('r');
  await session.waitFor('the run to go on', (h) => window.digipat.screenText() !== h, held);
  assert.equal(await session.page.evaluate(() => window.digipat.held), false);
  session.assertNoErrors();
}, { timeout: 120_000 });
