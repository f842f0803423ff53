// The page's public interface, window.digipat: hold, step, resume and stop
// as the page's buttons use them, what each answers when it does not apply,
// and the change events and status words that go with them.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import {
  kInterruptedStatus,
  launchBrowser,
  openPage,
  screenRows,
  screenSettled,
  sleep,
} from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const call = (session, name) => session.page.evaluate((n) => window.digipat[n](), name);
const statusText = (session) => session.page.$eval('#status', (e) => e.textContent.trim());

// The presentation on the screen: its pass and character number, as one count.
async function presentationShown(session) {
  const match = /Pass number +(\d+) +Character number +(\d+)/.exec(await session.screenText());
  return match ? (Number(match[1]) - 1) * 10 + Number(match[2]) : null;
}

// Every digipat:change event's detail, from the moment this is called.
async function recordChanges(session) {
  await session.page.evaluate(() => {
    window.changesSeen = [];
    document.addEventListener('digipat:change', (e) => window.changesSeen.push(e.detail));
  });
  return () => session.page.evaluate(() => window.changesSeen.slice());
}

// In the page: whether the screen shows presentation `want` or a later one.
function shownInPage(want) {
  const match = /Pass number +(\d+) +Character number +(\d+)/.exec(window.digipat.screenText());
  return match !== null && (Number(match[1]) - 1) * 10 + Number(match[2]) >= want;
}

const waitHeld = (session, held) =>
  session.waitFor(`held ${held}`, (h) => window.digipat.held === h, held);

test('hold, step and resume: one presentation a step, each told by an event', async () => {
  const session = await openPage(chromium.browser, '?rate=10');
  assert.equal(await session.page.evaluate(() => window.digipat.version), 1);
  assert.equal(await call(session, 'step'), false, 'a step before any hold');
  assert.equal(await call(session, 'resume'), false, 'a resume before any hold');
  const changes = await recordChanges(session);
  await session.press('7', 'Enter');
  await session.waitFor('the third presentation', () =>
    /Character number +3/.test(window.digipat.screenText()));

  assert.equal(await call(session, 'hold'), true);
  await waitHeld(session, true);
  assert.equal(await call(session, 'hold'), false, 'a hold while held');
  assert.equal(await call(session, 'newRun'), false, 'a new run while running');
  assert.equal(await statusText(session), 'Held: any key resumes');
  await screenSettled(session);
  const heldAt = await presentationShown(session);
  await sleep(700);
  assert.equal(await presentationShown(session), heldAt, 'the run went on while held');

  for (let steps = 1; steps <= 3; ++steps) {
    assert.equal(await call(session, 'step'), true, `step ${steps}`);
    await session.waitFor(`step ${steps} on the screen`, shownInPage, heldAt + steps);
    await sleep(400);
    assert.equal(await presentationShown(session), heldAt + steps, 'a step went on past one');
  }
  assert.equal(await session.page.evaluate(() => window.digipat.held), true, 'held after steps');

  assert.equal(await call(session, 'resume'), true);
  await waitHeld(session, false);
  await session.waitFor('the run to go on', shownInPage, heldAt + 5);
  assert.equal(await call(session, 'stop'), true);
  await session.waitForText('Hit any key to return to system');
  // The break comes between two displays: the last one stays whole above it.
  const broken = screenRows(await session.screenText());
  assert.match(broken[0], /^Neuron # +1 +actual = +\.\d{4} +target = +[01]/, broken.join('\n'));
  assert.match(broken[11], /^Pass number +\d+ +Character number +\d+/, broken.join('\n'));
  await session.press('x');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  assert.equal(await statusText(session), 'Stopped.');

  // Held once (the steps keep it held), free once, then the end.
  const seen = await changes();
  const holds = seen.map((d) => d.held).filter((held, i, all) => i === 0 || held !== all[i - 1]);
  assert.deepEqual(holds, [false, true, false], JSON.stringify(seen));
  assert.deepEqual(seen.at(-1), { state: 'ended', held: false, rate: 10, exitStatus: 130, seed: 7 });
  session.assertNoErrors();
}, { timeout: 180_000 });

test('stop() while held breaks the run; Ctrl+S and a key hold and resume as hold() does', async () => {
  const session = await openPage(chromium.browser, '?rate=20');
  await session.press('3', 'Enter');
  await session.waitFor('the first pass line', () => /Pass number/.test(window.digipat.screenText()));
  await session.press('Control+s');
  await waitHeld(session, true);
  await session.press('r');
  await waitHeld(session, false);
  assert.match(await statusText(session), /^The run has begun with seed 3\./);

  assert.equal(await call(session, 'hold'), true);
  await waitHeld(session, true);
  assert.deepEqual(await session.page.evaluate(() => [window.digipat.stop(), window.digipat.stop()]),
    [true, false], 'a second stop while the first is on its way');
  await session.waitForText('*Break*');
  await session.waitForText('Hit any key to return to system');
  assert.equal(await session.page.evaluate(() => window.digipat.held), false);
  assert.equal(await call(session, 'stop'), false, 'a stop in the key wait');
  assert.equal(await call(session, 'hold'), false, 'a hold in the key wait');
  await session.press(' ');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  assert.equal(await call(session, 'stop'), false, 'a stop after the run');
  assert.equal(await call(session, 'hold'), false, 'a hold after the run');
  session.assertNoErrors();
}, { timeout: 120_000 });

test('a held run at the seed prompt; Ctrl+C typed is told in words', async () => {
  const session = await openPage(chromium.browser);
  assert.equal(await call(session, 'hold'), true);
  await waitHeld(session, true);
  await session.press('x'); // ends the hold only
  await waitHeld(session, false);
  await session.press('1', 'Control+c');
  await session.waitForText('Hit any key to return to system');
  await session.press(' ');
  await session.waitForEnd(30_000);
  assert.equal(await statusText(session), 'Stopped with Ctrl+C.');
  assert.ok(!(await session.screenText()).startsWith('Random-number seed (-32768 to 32767)? x'),
    'the key that ended the hold was typed');
  session.assertNoErrors();
}, { timeout: 120_000 });
