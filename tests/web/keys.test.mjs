// The keyboard's rules in the page: Ctrl+S holds the screen until a key, and
// Ctrl+C breaks, waits for a key and ends the run with the interrupt's status;
// the page has no job control and no printer.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import {
  kInterruptedStatus,
  kSeedPrompt,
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

// A pace that lasts well beyond the test: 20 passes a second.
const kSlowRate = '?rate=200';

// Until the screen shows pass 2 or later.
const pastPassOne = () => /Pass number +([2-9]|\d\d)/.test(window.digipatPage.screenText());

test('Ctrl+S holds the screen until a key; Ctrl+C breaks, then a key ends the run', async () => {
  const session = await openPage(chromium.browser, kSlowRate);
  await session.press('0', 'Enter');
  await session.waitFor('pass 2', pastPassOne);
  await session.screenshot('page-mid-run.png');

  await session.press('Control+s');
  const held = await screenSettled(session);
  await sleep(2000);
  assert.equal(await session.screenText(), held, 'the screen changed while held');
  assert.ok((await session.passNumber()) < 1000, 'the run ended while held');
  await session.press('r');
  await session.waitFor('the run to go on', (h) => window.digipatPage.screenText() !== h, held);

  await session.press('Control+c');
  await session.waitForText('*Break*');
  await session.waitForText('Hit any key to return to system');
  await sleep(500);
  assert.equal((await session.pageState()).state, 'running', 'ended without a key');
  await session.press('x');
  const ended = await session.waitForEnd(30_000);
  assert.equal(ended.exitStatus, kInterruptedStatus);
  session.assertNoErrors();
}, { timeout: 180_000 });

// The display's outputs as shown: four decimals, rounded.
const kShownStep = 0.0001;

// The page's check build lets the browser in at every change of the screen,
// so a hold there shows a display drawn piece by piece.
const kDrawnPieceByPiece = process.env.DIGIPAT_PAGE_CHECK_BUILD === '1';

test('a paced hold shows the last whole display and its outputs; a break resumes', async (t) => {
  if (kDrawnPieceByPiece) {
    t.skip('the check build draws each display piece by piece');
    return;
  }
  const session = await openPage(chromium.browser, kSlowRate);
  await session.press('0', 'Enter');
  await session.waitFor('pass 2', pastPassOne);
  await session.press('Control+s');
  const held = await screenSettled(session);
  const rows = screenRows(held);
  const shown = rows.slice(0, 10).map((row, index) => {
    const match = /^Neuron # +(\d+) +actual = +([.\d]+) +target = +[01]/.exec(row);
    assert.ok(match && Number(match[1]) === index + 1, `held screen, row ${index + 1}:\n${held}`);
    return Number(match[2]);
  });
  assert.match(rows[11], /^Pass number +\d+ +Character number +\d+/, held);
  const outputs = await session.page.evaluate(() => window.digipatPanel.outputs());
  outputs.forEach((value, index) => assert.ok(
    Math.abs(value - shown[index]) <= kShownStep / 2 + 1e-7,
    `neuron ${index + 1}: the panel has ${value}, the screen ${shown[index]}`));

  // A break while held only ends the hold; the next one breaks.
  await session.press('Control+c');
  await session.waitFor('the run to go on', (h) => window.digipatPage.screenText() !== h, held);
  assert.ok(!(await session.screenText()).includes('*Break*'), 'the break was not only a resume');
  await session.press('Control+c');
  await session.waitForText('Hit any key to return to system');
  await session.press('x');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  session.assertNoErrors();
}, { timeout: 120_000 });

test('Ctrl+C at the seed prompt breaks before the run', async () => {
  const session = await openPage(chromium.browser);
  await session.press('1', '2', 'Control+c');
  await session.waitForText('Hit any key to return to system');
  assert.ok(!(await session.screenText()).includes('Pass number'));
  await session.press(' ');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  session.assertNoErrors();
}, { timeout: 120_000 });

// Ctrl+Z is dropped (a typed one would show as the arrow glyph), and Ctrl+P is
// a character of the line (a printer key would leave nothing).
test('Ctrl+Z does nothing in the page, and Ctrl+P is typed as its glyph', async () => {
  const session = await openPage(chromium.browser);
  await session.waitForPrompt();
  await session.page.evaluate(() => window.digipat.sendKeys('1\x1a\x102'));
  await session.waitForText(`${kSeedPrompt}1\u25ba2`);
  assert.equal(screenRows(await screenSettled(session))[0].trimEnd(), `${kSeedPrompt}1\u25ba2`);
  session.assertNoErrors();
}, { timeout: 120_000 });
