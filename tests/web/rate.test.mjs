// The page's pace: ?rate=50 in the address gives about five passes a second,
// and the rate control changes a run that is going.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, sleep } from './page_driver.mjs';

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
