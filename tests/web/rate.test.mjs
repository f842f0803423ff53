// The page's pace: ?rate=50 in the address gives about five passes a second,
// and the rate control changes a run that is going.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, sleep } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// Ten presentations make a pass. The band is wide for a loaded machine.
const kPassesPerSecond = { low: 2.5, high: 7.5 };
const kMeasureMs = 4000;

test('?rate=50 gives about five passes a second; rate 0 then runs to the end', async () => {
  const session = await openPage(chromium.browser, '?rate=50');
  await session.press('0', 'Enter');
  await session.waitFor('the first pass line',
    () => /Pass number/.test(window.digipatPage.screenText()));
  const from = { pass: await session.passNumber(), at: Date.now() };
  await sleep(kMeasureMs);
  const to = { pass: await session.passNumber(), at: Date.now() };
  const rate = (to.pass - from.pass) / ((to.at - from.at) / 1000);
  console.log(`at ?rate=50: ${rate.toFixed(2)} passes a second`);
  assert.ok(rate >= kPassesPerSecond.low && rate <= kPassesPerSecond.high,
    `${rate} passes a second (pass ${from.pass} to ${to.pass})`);

  // At rate 50 the rest of the run would take over three minutes.
  await session.page.evaluate(() => window.digipatPage.setRate(0));
  const ended = await session.waitForEnd(90_000);
  assert.equal(ended.exitStatus, 0);
  assert.equal(await session.passNumber(), 1000);
  session.assertNoErrors();
}, { timeout: 180_000 });
