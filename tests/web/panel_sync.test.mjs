// The panel shows what the terminal shows: sampled all through paced and
// unpaced runs, without a hold, the panel's presentation (pass, character and
// the ten outputs' texts) is the one whose display is on the terminal; a new
// run begins with an empty panel.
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

// Samples the terminal and the panel in the page every few milliseconds
// until `ms` have passed or the run has ended; gives every disagreement and
// the number of samples that showed a presentation.
function sampleInPage(ms) {
  const readScreen = () => {
    const rows = window.digipat.screenText().split('\n');
    const pass = /^Pass number +(\d+) +Character number +(\d+)/.exec(rows[11]);
    if (!pass) return null;
    const texts = rows.slice(0, 10).map((row) => (/actual = +(\S+)/.exec(row) || [])[1]);
    return { pass: Number(pass[1]), character: Number(pass[2]), texts };
  };
  return new Promise((resolve) => {
    const found = { samples: 0, shown: 0, disagreements: [] };
    const end = performance.now() + ms;
    let done = false;
    const sample = () => {
      if (done) return;
      const screen = readScreen();
      const panel = window.digipatPanel.shown();
      found.samples += 1;
      if (screen) found.shown += 1;
      const same = screen === null ? panel === null
        : panel !== null && panel.pass === screen.pass && panel.character === screen.character &&
          JSON.stringify(panel.texts) === JSON.stringify(screen.texts);
      if (!same && found.disagreements.length < 5) {
        found.disagreements.push({ screen, panel });
      }
      if (performance.now() >= end || window.digipat.state === 'ended') {
        done = true;
        clearInterval(timer);
        resolve(found);
      }
    };
    // On a timer, and at every frame that the browser paints.
    const timer = setInterval(sample, 7);
    const painted = () => {
      sample();
      if (!done) requestAnimationFrame(painted);
    };
    requestAnimationFrame(painted);
  });
}

// Each rate with how long to sample it: a few displays at the slow rates,
// the whole run unpaced (which lets the page sample only when it yields).
const kCases = [
  { rate: 2, ms: 3500, least: 6 },
  { rate: 10, ms: 2500, least: 20 },
  { rate: 50, ms: 2500, least: 80 },
  { rate: 'fastest', ms: 120_000, least: 3 },
];

// The page's check build lets the browser in at every change of the screen,
// so that its frames show displays drawn piece by piece.
const kDrawnPieceByPiece = process.env.DIGIPAT_PAGE_CHECK_BUILD === '1';

for (const { rate, ms, least } of kCases) {
  test(`at ?rate=${rate} the panel shows the terminal's presentation at every sample`, async (t) => {
    if (kDrawnPieceByPiece) {
      t.skip('the check build draws each display piece by piece');
      return;
    }
    const session = await openPage(chromium.browser, `?rate=${rate}`);
    const sampled = session.page.evaluate(sampleInPage, ms);
    await session.press('5', 'Enter');
    const found = await sampled;
    assert.deepEqual(found.disagreements, [], 'the panel and the terminal disagree');
    assert.ok(found.shown >= least, `only ${found.shown} of ${found.samples} samples showed a display`);
    session.assertNoErrors();
  }, { timeout: 180_000 });
}

test('after a run, a new run starts with an empty panel', async () => {
  const session = await openPage(chromium.browser, '?rate=fastest&seed=2', { prompt: false });
  await session.waitForEnd();
  assert.equal((await session.page.evaluate(() => window.digipatPanel.shown())).pass, 1000);
  assert.equal(await session.page.evaluate(() => window.digipat.newRun()), true);
  await session.waitForPrompt();
  await session.waitFor('an empty panel', () => {
    const lit = document.querySelectorAll('#glyph-shown .pixel.on').length;
    const texts = [...document.querySelectorAll('#output-bars .value')].map((e) => e.textContent);
    return window.digipatPanel.shown() === null && lit === 0 && texts.every((t) => t === '') &&
      window.digipatPanel.curvePointCount() === 0 && window.digipatPanel.recognisedText() === '';
  });
  session.assertNoErrors();
}, { timeout: 180_000 });

test('the live regions speak as the training begins and ends, never with each presentation', async () => {
  const session = await openPage(chromium.browser, '?rate=fastest');
  await session.page.evaluate(() => {
    window.spoken = [];
    const regions = document.querySelectorAll('[aria-live], [role="status"], [role="alert"], [role="log"]');
    const observer = new MutationObserver((mutations) => {
      for (const mutation of mutations) {
        const region = mutation.target.nodeType === Node.ELEMENT_NODE
          ? mutation.target.closest('[aria-live], [role]') : mutation.target.parentElement;
        window.spoken.push(region ? region.textContent.trim() : '');
      }
    });
    regions.forEach((region) =>
      observer.observe(region, { childList: true, characterData: true, subtree: true }));
  });
  await session.press('5', 'Enter');
  await session.waitForEnd();
  const spoken = await session.page.evaluate(() => [...new Set(window.spoken)]);
  assert.deepEqual(spoken, ['The run has begun with seed 5.', 'The run ended normally.']);
  session.assertNoErrors();
}, { timeout: 180_000 });
