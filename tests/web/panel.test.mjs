// The panel beside the terminal: the learning curve and the recognised count
// at the end of a run, and the glyph editor tried with the mouse.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const outputsOf = (session) => session.page.evaluate(() => window.digipatPanel.outputs());
const pixel = (row, column) => `#glyph-editor [data-row="${row}"][data-column="${column}"]`;

function assertOutputs(outputs) {
  assert.equal(outputs.length, 10, 'ten outputs');
  outputs.forEach((value, index) =>
    assert.ok(Number.isFinite(value) && value >= 0 && value <= 1, `output ${index + 1}: ${value}`));
}

test('after a run: a curve of 1000 points, 10 of 10 recognised, and the editor changes the outputs', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  assert.equal((await session.waitForEnd()).exitStatus, 0);

  assert.equal(await session.page.evaluate(() => window.digipatPanel.curvePointCount()), 1000);
  assert.match(await session.page.evaluate(() => window.digipatPanel.recognisedText()),
    /\b10 of 10 recognised\b/);
  await session.waitFor('the glyph editor', () => window.digipatPanel.editorReady());
  const before = await outputsOf(session);
  assertOutputs(before);

  await session.page.click(pixel(1, 1));
  const toggled = await session.waitFor('outputs of the changed glyph',
    (was) => {
      const now = window.digipatPanel.outputs();
      return JSON.stringify(now) !== JSON.stringify(was) && now;
    }, before);
  assertOutputs(toggled);
  await session.screenshot('page-panel-editor.png');

  // The pixel back as it was: the same glyph gives the same outputs.
  await session.page.click(pixel(1, 1));
  await session.waitFor('the first outputs again',
    (was) => JSON.stringify(window.digipatPanel.outputs()) === JSON.stringify(was), before);
  session.assertNoErrors();
}, { timeout: 300_000 });
