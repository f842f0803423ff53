// The page for every user: axe-core finds nothing at the start, mid-run and
// after the run, in the dark and the light colour scheme; every text reads at
// 4.5 to 1 and every graphic stands out at 3 to 1; reduced motion stops the
// cursor's blinking and every transition.
import { strict as assert } from 'node:assert';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { coloursOnThePage, luminance, tooFaint } from './colour_contrast.mjs';
import { launchBrowser, openPage, sleep } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const kAxe = path.join(process.env.DIGIPAT_NODE_MODULES || '', 'axe-core', 'axe.min.js');
const kSchemes = ['dark', 'light'];
const scheme = (value) => [{ name: 'prefers-color-scheme', value }];
// WCAG level AA: normal text 4.5 to 1, large text and graphics 3 to 1.
const kLeastContrast = { text: 4.5, large: 3, graphic: 3 };

async function axeViolations(session) {
  if (!(await session.page.evaluate(() => typeof window.axe === 'object'))) {
    await session.page.addScriptTag({ path: kAxe });
  }
  return session.page.evaluate(async () => {
    // No preload: it fetches the style sheets, which a page opened from its
    // file may not do.
    const result = await window.axe.run(document, { preload: false });
    return result.violations.map((v) =>
      `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

const pastPassOne = () => /Pass number +([2-9]|\d\d)/.test(window.digipatPage.screenText());

for (const colours of kSchemes) {
  test(`axe finds nothing at the start, mid-run and after the run (${colours})`, async () => {
    const session = await openPage(chromium.browser, '', { media: scheme(colours) });
    const found = {};
    found.start = await axeViolations(session);

    await session.page.evaluate(() => window.digipatPage.setRate(40));
    await session.press('0', 'Enter');
    await session.waitFor('pass 2', pastPassOne);
    found.running = await axeViolations(session);

    await session.page.evaluate(() => window.digipatPage.setRate(0));
    await session.waitForEnd();
    await session.waitFor('the glyph editor drawn', () =>
      window.digipatPanel.editorReady() && !document.querySelector('.panel-editor').hidden);
    found.ended = await axeViolations(session);
    assert.deepEqual(found, { start: [], running: [], ended: [] });
    session.assertNoErrors();
  }, { timeout: 300_000 });
}

// Each graphic that carries meaning: the bars' track and fills, the glyph's
// pixels, the curve's grid and line, the controls' edges and the focus ring.
const kGraphics = [
  { selector: '#panel .bar', property: 'borderTopColor' },
  { selector: '#panel .fill', property: 'backgroundColor' },
  { selector: '#panel .pixel:not(.on)', property: 'borderTopColor' },
  { selector: '#panel .pixel.on', property: 'backgroundColor' },
  { selector: '#learning-curve', variable: '--panel-curve-grid' },
  { selector: '#learning-curve', variable: '--panel-curve-line' },
  { selector: '#controls button', property: 'borderTopColor' },
  { selector: 'body', variable: '--accent' },
];

for (const colours of kSchemes) {
  test(`every text and graphic stands out from what is behind it (${colours})`, async () => {
    const session = await openPage(chromium.browser, '', { media: scheme(colours) });
    await session.page.evaluate(() => window.digipatPage.setRate(0));
    await session.press('0', 'Enter');
    await session.waitForEnd();
    await session.waitFor('the glyph editor drawn', () =>
      window.digipatPanel.editorReady() && !document.querySelector('.panel-editor').hidden);
    await session.screenshot(`page-${colours}.png`);
    const found = await session.page.evaluate(coloursOnThePage, { scope: 'body', graphics: kGraphics });

    // The page's background follows the scheme; the terminal keeps the PC's black.
    const page = await session.page.evaluate(() => ({
      body: getComputedStyle(document.body).backgroundColor,
      terminal: getComputedStyle(document.querySelector('#terminal')).backgroundColor,
    }));
    const bodyLight = luminance(page.body.match(/\d+/g).map(Number)) > 0.5;
    assert.equal(bodyLight, colours === 'light', `the page's background is ${page.body}`);
    assert.equal(page.terminal, 'rgb(0, 0, 0)');

    assert.ok(found.texts.length > 20, `only ${found.texts.length} texts found`);
    const kinds = new Set(found.graphics.map((g) => g.what));
    assert.equal(kinds.size, kGraphics.length, `graphics not found: ${[...kinds]}`);
    assert.deepEqual(tooFaint(found.texts, (t) => (t.large ? kLeastContrast.large : kLeastContrast.text)), [],
      'texts too faint to read');
    assert.deepEqual(tooFaint(found.graphics, () => kLeastContrast.graphic), [], 'graphics too faint to see');
    session.assertNoErrors();
  }, { timeout: 300_000 });
}

// Every element that moves by itself: a CSS animation or transition, and the
// browser's running animations (the terminal's blinking cursor is one).
function movingParts() {
  const moving = [];
  for (const element of document.querySelectorAll('*')) {
    const style = getComputedStyle(element);
    const durations = style.transitionDuration.split(',').map(parseFloat);
    if (style.animationName !== 'none' || durations.some((d) => d > 0)) {
      moving.push(`${element.tagName.toLowerCase()}.${element.className}: ${style.animationName}, ${style.transitionDuration}`);
    }
  }
  for (const animation of document.getAnimations()) moving.push(`running: ${animation.animationName}`);
  return moving;
}

test('under reduced motion nothing moves but the run, before it and after it', async () => {
  const session = await openPage(chromium.browser, '', {
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
  });
  assert.deepEqual(await session.page.evaluate(movingParts), [], 'at the prompt');
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  await session.press('0', 'Enter');
  await session.waitForEnd();
  await session.waitFor('the glyph editor drawn', () =>
    window.digipatPanel.editorReady() && !document.querySelector('.panel-editor').hidden);
  await session.page.focus('#terminal textarea');
  await session.page.hover('#new-run');
  await sleep(600);
  assert.deepEqual(await session.page.evaluate(movingParts), [], 'after the run');
  session.assertNoErrors();
}, { timeout: 300_000 });
