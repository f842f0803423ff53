// The page by keyboard alone: Tab is the program's key in the terminal, and
// Esc then Tab leaves it; the glyph editor's pixels and its digit buttons are
// one tab stop each, with the arrow keys inside; the rate slider speaks its
// value in words, once.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { kSeedPrompt, launchBrowser, openPage, screenRows } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const activeElement = (session) => session.page.evaluate(() => {
  const active = document.activeElement;
  const terminal = document.querySelector('#terminal');
  return {
    inTerminal: terminal.contains(active),
    // Where the focus is, against the terminal in the document's order.
    after: Boolean(terminal.compareDocumentPosition(active) & Node.DOCUMENT_POSITION_FOLLOWING) &&
      !terminal.contains(active),
    id: active.id,
    label: active.getAttribute('aria-label'),
  };
});

test('Tab is typed in the terminal; Esc then Tab or Shift+Tab leaves it, and the Esc reaches the program', async () => {
  const session = await openPage(chromium.browser);
  const described = await session.page.evaluate(() => {
    const input = document.querySelector('#terminal textarea');
    const help = document.getElementById(input.getAttribute('aria-describedby'));
    return help ? help.textContent.replace(/\s+/g, ' ') : null;
  });
  assert.match(described ?? '', /Esc then Tab .*leaves the terminal/, 'the terminal does not say how to leave it');

  await session.press('1', '2', 'Tab');
  assert.equal((await activeElement(session)).inTerminal, true, 'a lone Tab left the terminal');
  // Esc erases the typed line; the Tab after it moves on and is not typed.
  await session.press('Escape', 'Tab');
  const left = await activeElement(session);
  assert.deepEqual([left.inTerminal, left.after], [false, true], `the focus went to ${JSON.stringify(left)}`);
  await session.press('Shift+Tab');
  assert.equal((await activeElement(session)).inTerminal, true, 'Shift+Tab did not come back in');
  await session.press('7');
  await session.waitForText(`${kSeedPrompt}7`);
  assert.equal(screenRows(await session.screenText())[0].trimEnd(), `${kSeedPrompt}7`);

  await session.press('Escape', 'Shift+Tab');
  assert.equal((await activeElement(session)).inTerminal, false, 'Esc then Shift+Tab stayed in the terminal');
  session.assertNoErrors();
}, { timeout: 300_000 });

const tabStops = (session, selector) => session.page.evaluate(
  (s) => [...document.querySelectorAll(s)].filter((e) => e.tabIndex >= 0).map((e) => e.getAttribute('aria-label')),
  selector);
const kPixels = '#glyph-editor button';
const kDigits = '.digit-buttons button';

test('the glyph editor\'s pixels and digit buttons are a tab stop each, with the arrows inside', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  await session.waitForEnd();
  await session.waitFor('the glyph editor drawn', () =>
    window.digipatPanel.editorReady() && !document.querySelector('.panel-editor').hidden);
  assert.deepEqual(await tabStops(session, kPixels), ['Row 1, column 1']);
  assert.deepEqual(await tabStops(session, kDigits), ['Load the glyph of 0']);

  await session.page.focus(`${kPixels}[data-row="1"][data-column="1"]`);
  // Each row: the keys pressed, then the focused control and the one tab stop of its group.
  const moves = [
    [['ArrowRight'], 'Row 1, column 2'],
    [['ArrowDown', 'ArrowDown'], 'Row 3, column 2'],
    [['ArrowLeft', 'ArrowLeft'], 'Row 3, column 1'], // stops at the edge
    [['ArrowUp'], 'Row 2, column 1'],
  ];
  for (const [keys, expected] of moves) {
    await session.press(...keys);
    assert.equal((await activeElement(session)).label, expected, `after ${keys}`);
    assert.deepEqual(await tabStops(session, kPixels), [expected], `the pixels' tab stop after ${keys}`);
  }
  // Space turns the pixel over; the panel draws it at its next frame.
  const was = await session.page.evaluate(() => document.activeElement.getAttribute('aria-pressed'));
  await session.press(' ');
  await session.waitFor('Space to turn the pixel over', (w) =>
    document.activeElement.getAttribute('aria-pressed') === (w === 'true' ? 'false' : 'true'), was);

  // Tab goes to the digit buttons, as one stop; Shift+Tab comes back to the pixel last used.
  await session.press('Tab');
  assert.equal((await activeElement(session)).label, 'Load the glyph of 0');
  for (const [keys, expected] of [[['ArrowRight'], 1], [['End'], 9], [['ArrowRight'], 9], [['Home'], 0], [['ArrowLeft'], 0]]) {
    await session.press(...keys);
    assert.equal((await activeElement(session)).label, `Load the glyph of ${expected}`, `after ${keys}`);
  }
  await session.press('Shift+Tab');
  assert.equal((await activeElement(session)).label, 'Row 2, column 1');
  session.assertNoErrors();
}, { timeout: 300_000 });

// What the slider gives a screen reader, and every other place on the page
// that would speak its text: a description of the slider, or a live region
// (an <output> is one unless hidden) that holds it.
function rateSpeech() {
  const slider = document.querySelector('#rate');
  const valueText = slider.getAttribute('aria-valuetext');
  const hidden = (e) => e.closest('[aria-hidden="true"]') !== null;
  const live = [...document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log], output')]
    .filter((e) => !hidden(e) && e.getAttribute('aria-live') !== 'off' && e.textContent.includes(valueText));
  return {
    valueText,
    describedBy: slider.getAttribute('aria-describedby'),
    live: live.map((e) => e.id || e.tagName),
    rate: window.digipat?.rate ?? window.digipatPage.rate,
  };
}

test('the rate slider speaks "N a second", and nothing else says it again', async () => {
  const session = await openPage(chromium.browser);
  await session.page.focus('#rate');
  for (const key of ['End', 'ArrowLeft', 'ArrowLeft', 'PageDown', 'Home']) {
    await session.press(key);
    const spoken = await session.page.evaluate(rateSpeech);
    assert.match(spoken.valueText, /^(\d+ a second|as fast as it can)$/, `after ${key}`);
    if (spoken.rate !== undefined) {
      assert.equal(spoken.valueText, spoken.rate === 0 ? 'as fast as it can' : `${spoken.rate} a second`);
    }
    assert.equal(spoken.describedBy, null, `after ${key}: the slider's description repeats its value`);
    assert.deepEqual(spoken.live, [], `after ${key}: a live region repeats the value`);
  }
  session.assertNoErrors();
}, { timeout: 60_000 });
