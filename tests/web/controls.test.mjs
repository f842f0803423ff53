// The buttons beside the terminal, by mouse, by touch and by keyboard:
// Hold/Resume, Step (one presentation while held), Stop (as Ctrl+C) and
// New run, each enabled only when it applies, following window.digipat.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { kInterruptedStatus, launchBrowser, openPage, sleep } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const kButtons = ['hold', 'step', 'stop', 'new-run'];

// The buttons as shown: label and whether each can be pressed; the page's state.
const buttonsOf = (session) => session.page.evaluate((ids) => {
  const shown = {};
  for (const id of ids) {
    const button = document.getElementById(id);
    shown[id] = button.disabled ? null : button.textContent.trim();
  }
  return { ...shown, held: window.digipat.held, state: window.digipat.state };
}, kButtons);

// The display's pass and character, once the screen has stopped changing.
async function settledDisplay(session) {
  let last = await session.screenText();
  for (let quiet = 0; quiet < 8;) {
    await sleep(50);
    const now = await session.screenText();
    quiet = now === last ? quiet + 1 : 0;
    last = now;
  }
  const match = /Pass number +(\d+) +Character number +(\d+)/.exec(last);
  assert.ok(match, `no pass line on the screen:\n${last}`);
  return { pass: Number(match[1]), character: Number(match[2]) };
}

const next = ({ pass, character }) =>
  (character === 10 ? { pass: pass + 1, character: 1 } : { pass, character: character + 1 });

test('Hold, Step, Resume and Stop by mouse, touch and keyboard; New run after the end', async () => {
  const session = await openPage(chromium.browser, '', {
    viewport: { width: 1366, height: 768, hasTouch: true },
  });
  await session.page.evaluate(() => {
    window.changes = [];
    document.addEventListener('digipat:change', (event) => window.changes.push(event.detail));
  });
  // The seed prompt is part of the run: it can be held or stopped, not stepped.
  assert.deepEqual(await buttonsOf(session),
    { hold: 'Hold', step: null, stop: 'Stop', 'new-run': null, held: false, state: 'running' });

  await session.page.evaluate(() => window.digipat.setRate(20));
  await session.press('0', 'Enter');
  await session.waitFor('the first pass line', () => /Pass number/.test(window.digipat.screenText()));

  await session.page.click('#hold');
  await session.waitFor('the hold', () => window.digipat.held);
  assert.deepEqual(await buttonsOf(session),
    { hold: 'Resume', step: 'Step', stop: 'Stop', 'new-run': null, held: true, state: 'running' });
  let shown = await settledDisplay(session);
  await sleep(500);
  assert.deepEqual(await settledDisplay(session), shown, 'the run went on while held');

  // One presentation a press, by mouse, by touch and by keyboard; still held.
  for (const press of ['click', 'tap', 'Enter', ' ']) {
    if (press === 'click') await session.page.click('#step');
    else if (press === 'tap') await session.page.tap('#step');
    else {
      await session.page.focus('#step');
      await session.press(press);
    }
    const expected = next(shown);
    await session.waitFor(`the next presentation (${press})`, (want) =>
      new RegExp(`Pass number +${want.pass} +Character number +${want.character}\\b`)
        .test(window.digipat.screenText()), expected);
    shown = await settledDisplay(session);
    assert.deepEqual(shown, expected, `a step by ${press} made more than one presentation`);
    assert.equal(await session.page.evaluate(() => window.digipat.held), true, `not held after ${press}`);
  }

  await session.page.tap('#hold');
  await session.waitFor('the run to go on', () => !window.digipat.held);
  assert.deepEqual(await buttonsOf(session),
    { hold: 'Hold', step: null, stop: 'Stop', 'new-run': null, held: false, state: 'running' });
  await session.waitFor('a later presentation', (was) => {
    const match = /Character number +(\d+)/.exec(window.digipat.screenText());
    return match && Number(match[1]) !== was;
  }, shown.character);

  // Stop by keyboard: the break's report, then the terminal has the focus for its key.
  await session.page.focus('#stop');
  await session.press(' ');
  await session.waitForText('Hit any key to return to system');
  assert.equal(await session.page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')),
    true, 'the terminal does not have the focus for the key');
  await session.press('x');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  assert.deepEqual(await buttonsOf(session),
    { hold: null, step: null, stop: null, 'new-run': 'New run', held: false, state: 'ended' });

  await session.page.tap('#new-run');
  await session.waitForPrompt();
  assert.equal((await buttonsOf(session)).hold, 'Hold');

  const changes = await session.page.evaluate(() => window.changes);
  assert.ok(changes.some((c) => c.held === true), 'no change event for the hold');
  assert.ok(changes.some((c) => c.state === 'ended' && c.exitStatus === kInterruptedStatus),
    'no change event for the end');
  session.assertNoErrors();
}, { timeout: 180_000 });
