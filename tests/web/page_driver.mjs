// The page in headless Chromium for the page's tests: the browser started
// with a profile of its own, the page opened from its file, every page error
// and console error collected, and waits with deadlines.
//
// What the tests are given, in the environment (CTest sets it):
//   DIGIPAT_PAGE          the page's index.html
//   DIGIPAT_NODE_MODULES  the node_modules folder that holds puppeteer-core
//   DIGIPAT_TEST_DATA     the tests' reference data folder
//   DIGIPAT_OUTPUT_DIR    where screenshots and notes are written
//   CHROMIUM              the browser (default: chromium on PATH)
import { strict as assert } from 'node:assert';
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export const kSeedPrompt = 'Random-number seed (-32768 to 32767)? ';
export const kRows = 25;
export const kColumns = 80;
export const kInterruptedStatus = 130;
// Generous for a loaded two-core machine: an unpaced run takes a few seconds,
// and about a minute in the page's check build, which waits at every change.
const kCheckBuild = process.env.DIGIPAT_PAGE_CHECK_BUILD === '1';
export const kRunDeadlineMs = kCheckBuild ? 900_000 : 180_000;
export const kStepDeadlineMs = 30_000;
const kPollMs = 20;

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the page's tests through ctest`);
  return value;
}

export const outputDir = () => {
  const dir = process.env.DIGIPAT_OUTPUT_DIR || process.cwd();
  mkdirSync(dir, { recursive: true });
  return dir;
};

// A file of the tests' reference data, as text.
export function referenceData(name) {
  return readFileSync(path.join(required('DIGIPAT_TEST_DATA'), name), 'utf8');
}

// The Single whose bit pattern is `hex`, as a number.
export const singleFromHex = (hex) => new Float32Array(new Uint32Array([parseInt(hex, 16)]).buffer)[0];

// For evaluateOnNewDocument: panel.js is handed the program's functions as
// each run begins; the test keeps them too, as window.panelExports.
export function keepPanelExports() {
  let feed;
  Object.defineProperty(window, 'digipatPanelFeed', {
    configurable: true,
    get: () => feed,
    set(value) {
      const beginRun = value.beginRun;
      value.beginRun = function (exports) {
        window.panelExports = exports;
        return beginRun.call(this, exports);
      };
      feed = value;
    },
  });
}

export function referenceScreen(seed) {
  const file = path.join(required('DIGIPAT_TEST_DATA'), `final-screen-seed-${seed}.txt`);
  return readFileSync(file, 'utf8').replace(/\n$/, '');
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir || '.', 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('chromium is not on PATH (set CHROMIUM to the browser)');
}

function puppeteer() {
  // Resolved as from the folder that holds node_modules.
  const require = createRequire(path.join(required('DIGIPAT_NODE_MODULES'), '..', 'index.js'));
  return require('puppeteer-core');
}

// A browser with an empty profile, removed again by close().
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'digipat-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer().launch({
      executablePath: findChromium(),
      ignoreDefaultArgs: true,
      args: [...args, 'about:blank'],
      protocolTimeout: kRunDeadlineMs,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}

// One tab on the page, its errors collected; `query` as in "?rate=50". It is
// ready at the seed prompt, or, with `prompt` false (a link's seed), once
// its first run has begun. `viewport` is puppeteer's (by default tall enough
// for the whole page and its panel in one screenshot); `media` the CSS media
// features to emulate, as [{ name: 'prefers-color-scheme', value: 'light' }].
export async function openPage(browser, query = '', { prompt = true, viewport, media } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport ?? { width: 1400, height: 1300 });
  if (media) await page.emulateMediaFeatures(media);
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (['error', 'assert'].includes(message.type())) {
      errors.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('requestfailed', (request) =>
    errors.push(`request failed: ${request.url()} ${request.failure()?.errorText}`),
  );
  const url = pathToFileURL(required('DIGIPAT_PAGE')).href + query;
  await page.goto(url, { waitUntil: 'load' });
  const session = new PageSession(page, errors);
  if (prompt) {
    await session.waitForPrompt();
  } else {
    await session.waitFor('the first run', () => window.digipat?.state !== 'loading');
  }
  return session;
}

export class PageSession {
  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }

  assertNoErrors() {
    assert.deepEqual(this.errors, [], 'the page reported errors');
  }

  // Polls `fn` in the page until it gives a truthy value; fails at the deadline
  // with `what` and the screen.
  async waitFor(what, fn, arg, timeout = kStepDeadlineMs) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.page.evaluate(fn, arg);
      if (value) return value;
      if (this.errors.length > 0) this.assertNoErrors();
      if (Date.now() >= end) {
        assert.fail(`timed out waiting for ${what}; the screen:\n${await this.screenText()}`);
      }
      await sleep(kPollMs);
    }
  }

  screenText() {
    return this.page.evaluate(() => window.digipatPage.screenText());
  }
  pageState() {
    return this.page.evaluate(() => ({
      state: window.digipatPage.state,
      exitStatus: window.digipatPage.exitStatus,
      runs: window.digipatPage.runs,
    }));
  }

  async waitForPrompt() {
    await this.waitFor(
      'the seed prompt',
      (prompt) =>
        window.digipatPage?.state === 'running' &&
        window.digipatPage.screenText().startsWith(prompt),
      kSeedPrompt,
    );
    await this.page.focus('#terminal textarea');
  }

  async waitForText(text, timeout = kStepDeadlineMs) {
    await this.waitFor(
      `"${text}" on the screen`,
      (t) => window.digipatPage.screenText().includes(t),
      text,
      timeout,
    );
  }

  async waitForEnd(timeout = kRunDeadlineMs) {
    const ended = () => window.digipatPage.state === 'ended';
    await this.waitFor('the end of the run', ended, undefined, timeout);
    return this.pageState();
  }

  // Keys by puppeteer's names ('Home', 'Backspace', ...) or single characters;
  // 'Control+s' holds Control for one key.
  async press(...keys) {
    for (const key of keys) {
      const [modifier, name] = key.length > 1 && key.includes('+') ? key.split('+') : [null, key];
      if (modifier) await this.page.keyboard.down(modifier);
      await this.page.keyboard.press(name);
      if (modifier) await this.page.keyboard.up(modifier);
    }
  }

  // The pass number on the screen, or null before the first pass line.
  async passNumber() {
    const match = /Pass number +(\d+)/.exec(await this.screenText());
    return match ? Number(match[1]) : null;
  }

  async screenshot(name) {
    await this.page.screenshot({ path: path.join(outputDir(), name) });
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The screen once it has not changed for half a second (ten looks).
export async function screenSettled(session) {
  let last = await session.screenText();
  const end = Date.now() + 10_000;
  for (let quiet = 0; quiet < 10 && Date.now() < end; ) {
    await sleep(50);
    const now = await session.screenText();
    quiet = now === last ? quiet + 1 : 0;
    last = now;
  }
  return last;
}

// The screen as rows, each checked to be 80 characters wide.
export function screenRows(text) {
  const rows = text.split('\n');
  assert.equal(rows.length, kRows, 'the screen has 25 rows');
  rows.forEach((row, index) => assert.equal([...row].length, kColumns, `row ${index + 1} width`));
  return rows;
}
