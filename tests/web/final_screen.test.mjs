// The page's run against the native program: a seed typed with the editing
// keys ends on the native program's final screen, and "New run" starts at the
// seed prompt again and repeats the run exactly.
import { strict as assert } from 'node:assert';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  kRunDeadlineMs,
  kSeedPrompt,
  launchBrowser,
  openPage,
  outputDir,
  referenceScreen,
  screenRows,
} from './page_driver.mjs';

// The keys of the native reference run: 5293, Left, Backspace (the 9 goes),
// End, 4, Home, Delete (the 5 goes), Insert, 1 (put before the 2): 1234.
const kSeedKeys = ['5', '2', '9', '3', 'ArrowLeft', 'Backspace', 'End', '4', 'Home', 'Delete',
  'Insert', '1'];
const kSeed = 1234;

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

async function runToTheEnd(session) {
  const start = Date.now();
  await session.press('Enter');
  const ended = await session.waitForEnd();
  return { ...ended, seconds: (Date.now() - start) / 1000 };
}

test('the seed typed with edit keys ends on the native screen; a new run repeats it', async () => {
  const session = await openPage(chromium.browser);
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  const reference = referenceScreen(kSeed);

  await session.press(...kSeedKeys);
  await session.waitFor(
    'the edited seed on the prompt row',
    (row) => window.digipatPage.screenText().startsWith(row),
    `${kSeedPrompt}${kSeed} `,
  );
  const first = await runToTheEnd(session);
  assert.equal(first.exitStatus, 0);
  const screen = await session.screenText();
  screenRows(screen);
  assert.equal(screen, reference, 'the final screen differs from the native program\'s');
  assert.equal((await session.page.$eval('#status', (e) => e.textContent)).trim(),
    'The run ended normally.', 'the page does not say in words how the run ended');
  await session.screenshot('page-end.png');
  const note = `an unpaced run in the page: ${first.seconds.toFixed(2)} s`;
  console.log(note);
  writeFileSync(path.join(outputDir(), 'page-run-time.txt'), `${note}\n`);

  await session.page.click('#new-run');
  await session.waitForPrompt();
  const rows = screenRows(await session.screenText());
  assert.ok(rows[0].startsWith(kSeedPrompt), rows[0]);
  rows.slice(1).forEach((row, index) => assert.equal(row.trim(), '', `row ${index + 2}`));
  assert.equal((await session.pageState()).runs, 2);
  await session.press(...String(kSeed));
  const second = await runToTheEnd(session);
  assert.equal(second.exitStatus, 0);
  assert.equal(await session.screenText(), reference, 'the new run ended elsewhere');
  session.assertNoErrors();
}, { timeout: 2 * kRunDeadlineMs + 60_000 });
