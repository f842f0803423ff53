// The panel beside the terminal: the learning curve and the recognised count
// at the end of a run, the glyph editor tried with the mouse, and the
// training glyphs it loads.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { coloursOnThePage, tooFaint } from './colour_contrast.mjs';
import { kStepDeadlineMs, launchBrowser, openPage, screenRows, sleep } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const outputsOf = (session) => session.page.evaluate(() => window.digipatPanel.outputs());
const shownOf = (session) => session.page.evaluate(() => window.digipatPanel.shown());

// The ten outputs' texts of the display on the screen, as ".9814".
function neuronTexts(screen) {
  return screenRows(screen).slice(0, 10).map((row, index) => {
    const match = /^Neuron # +(\d+) +actual = +(\S+) +target = +[01]/.exec(row);
    assert.ok(match && Number(match[1]) === index + 1, `row ${index + 1}:\n${screen}`);
    return match[2];
  });
}
const pixel = (row, column) => `#glyph-editor [data-row="${row}"][data-column="${column}"]`;

function assertOutputs(outputs) {
  assert.equal(outputs.length, 10, 'ten outputs');
  outputs.forEach((value, index) =>
    assert.ok(Number.isFinite(value) && value >= 0 && value <= 1, `output ${index + 1}: ${value}`));
}

test('after a run: 1000 curve points, the final display in the bars, then the editor\'s', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  assert.equal((await session.waitForEnd()).exitStatus, 0);

  assert.match(await session.page.evaluate(() => window.digipatPanel.recognisedText()),
    /\b10 of 10 recognised\b/);
  // The curve is drawn at the next frame the browser paints.
  await session.waitFor('the whole curve', () => window.digipatPanel.curvePointCount() === 1000);
  await session.waitFor('the glyph editor', () => window.digipatPanel.editorReady());
  // The bars keep the final display's outputs, as the terminal shows them.
  const final = await shownOf(session);
  assert.equal(final.pass, 1000);
  assert.equal(final.character, 10);
  assert.deepEqual(final.texts, neuronTexts(await session.screenText()));
  assert.equal(final.title, 'Outputs');
  // Once, in words: the terminal's tenth neuron is the digit 0.
  const panelText = await session.page.$eval('#panel', (e) => e.textContent);
  assert.equal(panelText.split('Neuron # 10').length - 1, 1, panelText);
  assert.match(panelText, /Neuron # 10\u201d on the terminal is the digit 0\./);
  assertOutputs(await outputsOf(session));

  await session.page.click(pixel(1, 1));
  const toggled = await session.waitFor('outputs of the changed glyph',
    () => window.digipatPanel.shown()?.pass === 0 && window.digipatPanel.outputs());
  assertOutputs(toggled);
  await session.screenshot('page-panel-editor.png');

  // The pixel back as it was: the last glyph presented, through the network
  // after its last change, which is also what loading the glyph of 0 gives.
  await session.page.click(pixel(1, 1));
  await session.waitFor('the outputs of the glyph again',
    (was) => JSON.stringify(window.digipatPanel.outputs()) !== JSON.stringify(was), toggled);
  const trained = await shownOf(session);
  assert.equal(trained.glyph, final.glyph);
  assert.match(trained.title, /trained network, after its last change/);
  assert.notDeepEqual(trained.texts, final.texts, 'the last weight change moved no output');
  await session.page.click('[data-digit="0"]');
  await sleep(200);
  assert.deepEqual(await shownOf(session), trained);
  session.assertNoErrors();
}, { timeout: 300_000 });

// The ten training glyphs as the program's training set holds them, row by
// row ('#' for a pixel on), by digit.
const kTrainingGlyphs = {
  1: ['.#..', '##..', '.#..', '.#..', '###.'],
  2: ['.##.', '#..#', '..#.', '.#..', '####'],
  3: ['###.', '...#', '.##.', '...#', '###.'],
  4: ['#...', '#.#.', '####', '..#.', '..#.'],
  5: ['####', '#...', '###.', '...#', '###.'],
  6: ['.###', '#...', '###.', '#..#', '.##.'],
  7: ['####', '#..#', '..#.', '.#..', '.#..'],
  8: ['.##.', '#..#', '.##.', '#..#', '.##.'],
  9: ['.##.', '#..#', '.###', '...#', '###.'],
  0: ['.##.', '#..#', '#..#', '#..#', '.##.'],
};

// What the panel's two glyphs show, row by row: the editor's pixels (as
// drawn and as pressed) and the glyph beside the bars.
const shownGlyphs = (session) => session.page.evaluate(() => {
  const rows = (cells, on) => {
    const text = cells.map((cell) => (on(cell) ? '#' : '.')).join('');
    return text.match(/.{4}/g);
  };
  const editor = [...document.querySelectorAll('#glyph-editor .pixel')];
  const beside = [...document.querySelectorAll('#glyph-shown .pixel')];
  return {
    editor: rows(editor, (cell) => cell.classList.contains('on')),
    pressed: rows(editor, (cell) => cell.getAttribute('aria-pressed') === 'true'),
    beside: rows(beside, (cell) => cell.classList.contains('on')),
  };
});

test('each digit button loads its training glyph, from 1 to 9 and then 0', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  await session.waitFor('the glyph editor', () => window.digipatPanel.editorReady());
  // The editor starts from the last glyph presented, the glyph of 0; each
  // glyph loaded differs from the one before it.
  for (const digit of [1, 2, 3, 4, 5, 6, 7, 8, 9, 0]) {
    const expected = kTrainingGlyphs[digit];
    await session.page.click(`[data-digit="${digit}"]`);
    const wanted = { editor: expected, pressed: expected, beside: expected };
    const end = Date.now() + kStepDeadlineMs;
    let shown = await shownGlyphs(session);
    while (JSON.stringify(shown) !== JSON.stringify(wanted) && Date.now() < end) {
      await sleep(50);
      shown = await shownGlyphs(session);
    }
    assert.deepEqual(shown, wanted, `the glyph of ${digit}`);
    const tried = await shownOf(session);
    assert.equal(tried.pass, 0, `the glyph of ${digit}: a glyph of the editor's`);
    assert.equal(tried.target, digit === 0 ? 10 : digit, `the glyph of ${digit}: its neuron`);
  }
  session.assertNoErrors();
}, { timeout: 300_000 });

// Normal text needs 4.5 to 1, large text 3 to 1 (WCAG level AA).
const kLeastContrast = { normal: 4.5, large: 3 };

test('every text of the panel can be read against what is behind it', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  await session.waitForEnd();
  await session.waitFor('the glyph editor', () => window.digipatPanel.editorReady());
  const { texts } = await session.page.evaluate(coloursOnThePage, { scope: '#panel', graphics: [] });
  assert.ok(texts.length > 0, 'the panel shows no text');
  const unreadable = tooFaint(texts, (t) => (t.large ? kLeastContrast.large : kLeastContrast.normal));
  assert.deepEqual(unreadable, [], 'texts too faint to read');
  session.assertNoErrors();
}, { timeout: 300_000 });
