// The page's link: ?seed=N&rate=R read with the program's own option rules
// (a bad value is named in the status line and not used), written back as
// the rate is set and a run's seed becomes known, and a seed that starts the
// run without the prompt; keys typed before the program is ready are kept.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import {
  kSeedPrompt,
  launchBrowser,
  openPage,
  referenceScreen,
} from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const kDefaultRate = 20;

// Each link with the rate and seed the page takes from it, and the value its
// status line names as refused (null: none).
const kLinks = [
  { query: '', rate: kDefaultRate, seed: null, refused: null },
  { query: '?rate=1', rate: 1, seed: null, refused: null },
  { query: '?rate=100000', rate: 100000, seed: null, refused: null },
  { query: '?rate=0100', rate: 100, seed: null, refused: null },
  { query: '?rate=fastest', rate: 0, seed: null, refused: null },
  { query: '?rate=100001', rate: kDefaultRate, seed: null, refused: 'rate "100001"' },
  { query: '?rate=4294967306', rate: kDefaultRate, seed: null, refused: 'rate "4294967306"' },
  { query: '?rate=0', rate: kDefaultRate, seed: null, refused: 'rate "0"' },
  { query: '?rate=2.5', rate: kDefaultRate, seed: null, refused: 'rate "2.5"' },
  { query: '?rate=1e9', rate: kDefaultRate, seed: null, refused: 'rate "1e9"' },
  { query: '?rate=-1', rate: kDefaultRate, seed: null, refused: 'rate "-1"' },
  { query: '?rate=', rate: kDefaultRate, seed: null, refused: 'rate ""' },
  { query: '?rate=+5', rate: kDefaultRate, seed: null, refused: 'rate " 5"' },
  { query: '?rate=0x10', rate: kDefaultRate, seed: null, refused: 'rate "0x10"' },
  { query: '?seed=abc', rate: kDefaultRate, seed: null, refused: 'seed "abc"' },
  { query: '?seed=32768', rate: kDefaultRate, seed: null, refused: 'seed "32768"' },
  { query: '?seed=-32769', rate: kDefaultRate, seed: null, refused: 'seed "-32769"' },
  { query: '?seed=1.0&rate=7', rate: 7, seed: null, refused: 'seed "1.0"' },
  { query: '?seed=-32768&rate=3', rate: 3, seed: -32768, refused: null },
  { query: '?seed=32767', rate: kDefaultRate, seed: 32767, refused: null },
  { query: '?seed=-0', rate: kDefaultRate, seed: 0, refused: null },
  { query: '?seed=007', rate: kDefaultRate, seed: 7, refused: null },
];

for (const { query, rate, seed, refused } of kLinks) {
  test(`the link "${query}"`, async () => {
    const session = await openPage(chromium.browser, query, { prompt: seed === null });
    const page = await session.page.evaluate(() => ({
      rate: window.digipat.rate,
      seed: window.digipat.seed,
      status: document.getElementById('status').textContent,
      shown: document.getElementById('rate-value').textContent,
    }));
    assert.equal(page.rate, rate);
    assert.equal(page.shown, rate === 0 ? 'as fast as it can' : `${rate} a second`);
    assert.equal(page.seed, seed);
    if (refused) {
      assert.ok(page.status.includes(`The link's ${refused} is not a whole number`), page.status);
    } else {
      assert.ok(!page.status.includes('The link'), page.status);
    }
    if (seed !== null) {
      // No prompt: the run goes on with the link's seed, which stays in the link.
      await session.waitFor('the first pass line', () => /Pass number/.test(window.digipat.screenText()));
      assert.ok(!(await session.screenText()).includes(kSeedPrompt.trim()));
      const written = await session.page.evaluate(() => window.location.search);
      assert.equal(new URLSearchParams(written).get('seed'), String(seed), written);
    }
    session.assertNoErrors();
  }, { timeout: 60_000 });
}

test('a link with a seed ends on the same screen as the seed typed', async () => {
  const session = await openPage(chromium.browser, '?seed=1234&rate=fastest', { prompt: false });
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.equal(await session.screenText(), referenceScreen(1234));
  session.assertNoErrors();
}, { timeout: 300_000 });

test('the link follows the rate set and the seed typed; a new run forgets the seed', async () => {
  const session = await openPage(chromium.browser, '?rate=fastest');
  const search = () => session.page.evaluate(() => window.location.search);
  assert.equal(await session.page.evaluate(() => window.digipat.setRate(35)), true);
  await session.waitFor('the rate in the link', () => window.location.search === '?rate=35');
  // A rate control dragged through every position leaves its last in the link.
  const dragged = await session.page.$eval('#rate', (control) => {
    for (let position = 0; position < Number(control.max); position += 1) {
      control.value = String(position);
      control.dispatchEvent(new Event('input'));
    }
    return window.digipat.rate;
  });
  await session.waitFor('the dragged rate in the link',
    (rate) => window.location.search === `?rate=${rate}`, dragged);
  for (const bad of [-1, 2.5, 100001, 'x']) {
    assert.equal(await session.page.evaluate((n) => window.digipat.setRate(n), bad), false, `${bad}`);
  }
  assert.equal(await session.page.evaluate(() => window.digipat.rate), 35);
  await session.page.evaluate(() => window.digipat.setRate(0));
  await session.press('-', '4', '2', 'Enter');
  await session.waitFor('the seed in the link', () => window.location.search === '?rate=fastest&seed=-42');
  assert.equal(await session.page.evaluate(() => window.digipat.seed), -42);
  await session.waitForEnd();
  await session.page.evaluate(() => window.digipat.newRun());
  await session.waitForPrompt();
  assert.equal(await search(), '?rate=fastest');
  assert.equal(await session.page.evaluate(() => window.digipat.seed), null);
  session.assertNoErrors();
}, { timeout: 300_000 });

test('keys typed before the program is ready are typed at the prompt', async () => {
  const tab = await chromium.browser.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  // The program is held back until the keys have been typed.
  await tab.setRequestInterception(true);
  let releaseProgram;
  const programAsked = new Promise((resolve) => {
    tab.on('request', (request) => {
      if (!request.url().endsWith('/digipat-page.js')) {
        request.continue();
        return;
      }
      releaseProgram = () => request.continue();
      resolve();
    });
  });
  const { pathToFileURL } = await import('node:url');
  const loaded = tab.goto(pathToFileURL(process.env.DIGIPAT_PAGE).href, { waitUntil: 'load' });
  await programAsked;
  assert.equal(await tab.evaluate(() => window.digipat.state), 'loading');
  await tab.focus('#terminal textarea');
  await tab.keyboard.type('123');
  releaseProgram();
  await loaded;
  const prompt = `${kSeedPrompt}123`;
  const end = Date.now() + 30_000;
  while (!(await tab.evaluate(() => window.digipat.screenText())).startsWith(prompt)) {
    assert.ok(Date.now() < end, 'the early keys never reached the prompt');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(errors, []);
  await tab.close();
}, { timeout: 60_000 });
