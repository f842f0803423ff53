// The panel beside the terminal: the learning curve and the recognised count
// at the end of a run, and the glyph editor tried with the mouse.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, screenRows, sleep } from './page_driver.mjs';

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

// WCAG's relative luminance and contrast ratio of two sRGB colours.
function luminance([r, g, b]) {
  const linear = (c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r / 255) + 0.7152 * linear(g / 255) + 0.0722 * linear(b / 255);
}
function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}
// Normal text needs 4.5 to 1, large text 3 to 1 (WCAG level AA).
const kLeastContrast = { normal: 4.5, large: 3 };

test('every text of the panel can be read against what is behind it', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  await session.waitForEnd();
  await session.waitFor('the glyph editor', () => window.digipatPanel.editorReady());
  const texts = await session.page.evaluate(() => {
    // Any CSS colour as sRGB and alpha (0 to 1), through a canvas.
    const context = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    const rgba = (colour) => {
      context.clearRect(0, 0, 1, 1);
      context.fillStyle = colour;
      context.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = (top, below) => below.map((c, i) => top[i] * top[3] + c * (1 - top[3]));
    // The backgrounds behind an element composed down to the first opaque one
    // (the browser's own white canvas under the page's colours).
    const behind = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const layer = rgba(getComputedStyle(e).backgroundColor);
        layers.push(layer);
        if (layer[3] === 1) break;
      }
      return layers.reduceRight((below, top) => over(top, below), [255, 255, 255]);
    };
    const found = [];
    for (const element of document.querySelectorAll('#panel *')) {
      const own = [...element.childNodes].some(
        (n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
      const style = getComputedStyle(element);
      if (!own || style.visibility === 'hidden' || element.getClientRects().length === 0) continue;
      const size = parseFloat(style.fontSize);
      found.push({
        text: element.textContent.trim().slice(0, 30),
        colour: over(rgba(style.color), behind(element)).map(Math.round),
        behind: behind(element).map(Math.round),
        large: size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700),
      });
    }
    return found;
  });
  assert.ok(texts.length > 0, 'the panel shows no text');
  const unreadable = texts
    .map((t) => ({ ...t, ratio: contrast(t.colour, t.behind) }))
    .filter((t) => t.ratio < (t.large ? kLeastContrast.large : kLeastContrast.normal))
    .map((t) => `"${t.text}": rgb(${t.colour}) on rgb(${t.behind}), ${t.ratio.toFixed(2)} to 1`);
  assert.deepEqual(unreadable, [], 'texts too faint to read');
  session.assertNoErrors();
}, { timeout: 300_000 });
