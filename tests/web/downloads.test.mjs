// The downloads of a run's trace and weights: the native program's files byte
// for byte for the same seed, offered once a run has ended, by button
// (reachable by Tab) and through window.digipat.download().
import { strict as assert } from 'node:assert';
import { createHash } from 'node:crypto';
import { after, before, test } from 'node:test';

import { kInterruptedStatus, kRunDeadlineMs, launchBrowser, openPage, referenceData } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// The native files of seed 0: {trace: {digest, bytes}, weights: {...}}.
function nativeDigests() {
  const digests = {};
  for (const line of referenceData('download-digests.txt').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [file, digest, bytes] = line.split(' ');
    digests[file] = { digest, bytes: Number(bytes) };
  }
  return digests;
}

// Seed 0's weights before the first pass and after the last, as single
// bit patterns in hex, keyed "pass,layer,from,to" as the weights CSV has them.
function nativeWeightBits() {
  const passOf = { start: '0', end: '1000' };
  const layerOf = { InputWeights: 'input', OutputWeights: 'output' };
  const bits = new Map();
  for (const line of referenceData('seed0-weights.txt').split('\n')) {
    const [at, name, from, to, hex] = line.split(' ');
    if (!(at in passOf)) continue;
    bits.set([passOf[at], layerOf[name], from, to].join(','), hex);
  }
  return bits;
}

function csvWeightBits(text) {
  const [header, ...rows] = text.trimEnd().split('\n');
  assert.equal(header, 'pass,layer,from,to,weight');
  const bits = new Map();
  for (const row of rows) {
    const fields = row.split(',');
    const value = new Float32Array([Number(fields[4])]);
    bits.set(fields.slice(0, 4).join(','), new Uint32Array(value.buffer)[0].toString(16).padStart(8, '0'));
  }
  return bits;
}

// What the page offers now: the buttons' states and whether download() gives a Blob.
function offered() {
  const button = (id) => !document.getElementById(id).disabled;
  return {
    traceButton: button('download-trace'),
    weightsButton: button('download-weights'),
    trace: window.digipat.download('trace') !== null,
    weights: window.digipat.download('weights') !== null,
  };
}

const none = { traceButton: false, weightsButton: false, trace: false, weights: false };
const both = { traceButton: true, weightsButton: true, trace: true, weights: true };

// The downloads the buttons make, taken at the link's click: name, type and bytes.
function catchDownloads() {
  window.caughtDownloads = [];
  HTMLAnchorElement.prototype.click = function () {
    const { download, href } = this;
    window.caughtDownloads.push(
      fetch(href).then((response) => response.blob()).then(async (blob) => ({
        name: download,
        type: blob.type,
        bytes: Array.from(new Uint8Array(await blob.arrayBuffer())),
      })),
    );
  };
}

test('after seed 0 the page hands over the native trace and weights files, byte for byte', async () => {
  const session = await openPage(chromium.browser);
  const { page } = session;
  assert.deepEqual(await page.evaluate(offered), none, 'at the first prompt');
  await page.evaluate(() => window.digipat.start({ seed: 0 }));
  assert.deepEqual(await page.evaluate(offered), none, 'during the run');
  assert.equal((await session.waitForEnd(kRunDeadlineMs)).exitStatus, 0);
  assert.deepEqual(await page.evaluate(offered), both, 'after the run');
  assert.equal(await page.evaluate(() => window.digipat.download('glyph')), null, 'an unknown download');

  const blobs = await page.evaluate(async () => {
    const take = async (which) => {
      const blob = window.digipat.download(which);
      return { type: blob.type, bytes: Array.from(new Uint8Array(await blob.arrayBuffer())) };
    };
    return { trace: await take('trace'), weights: await take('weights') };
  });
  const native = nativeDigests();
  for (const which of ['trace', 'weights']) {
    const bytes = Buffer.from(blobs[which].bytes);
    assert.equal(blobs[which].type, 'text/csv', which);
    assert.deepEqual(
      { digest: createHash('sha256').update(bytes).digest('hex'), bytes: bytes.length },
      native[which],
      `the ${which} is not the native file`,
    );
  }
  assert.deepEqual(csvWeightBits(Buffer.from(blobs.weights.bytes).toString('latin1')), nativeWeightBits());

  // By keyboard: from "New run", which has the focus at the end, Tab reaches both.
  await page.evaluate(catchDownloads);
  const reached = [];
  await page.focus('#new-run');
  for (let i = 0; i < 3; i += 1) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
    if (reached.at(-1).startsWith('download-')) await page.keyboard.press('Enter');
  }
  assert.deepEqual(reached, ['presentation', 'download-trace', 'download-weights']);
  const saved = await page.evaluate(() => Promise.all(window.caughtDownloads));
  assert.deepEqual(
    saved.map(({ name, type, bytes }) => ({ name, type, bytes: bytes.length })),
    [
      { name: 'digipat-seed-0-trace.csv', type: 'text/csv', bytes: native.trace.bytes },
      { name: 'digipat-seed-0-weights.csv', type: 'text/csv', bytes: native.weights.bytes },
    ],
  );
  assert.deepEqual(Buffer.from(saved[1].bytes), Buffer.from(blobs.weights.bytes));
  session.assertNoErrors();
}, { timeout: kRunDeadlineMs + 60_000 });

test('a stopped run offers what it wrote; a new run withdraws it', async () => {
  const session = await openPage(chromium.browser, '?rate=50');
  const { page } = session;
  await page.evaluate(() => window.digipat.start({ seed: -5, rate: 50 }));
  await page.evaluate(async () => {
    window.digipat.hold();
    await window.digipat.settled();
  });
  assert.deepEqual(await page.evaluate(offered), none, 'held');
  await page.evaluate(async () => {
    window.digipat.stop();
    await window.digipat.settled();
  });
  await session.waitForText('Hit any key to return to system');
  assert.deepEqual(await page.evaluate(offered), none, 'in the key wait after the break');
  await session.press(' ');
  assert.equal((await session.waitForEnd()).exitStatus, kInterruptedStatus);
  assert.deepEqual(await page.evaluate(offered), both, 'stopped');
  const texts = await page.evaluate(async () => ({
    trace: await window.digipat.download('trace').text(),
    weights: await window.digipat.download('weights').text(),
  }));
  const traceRows = texts.trace.split('\n');
  assert.ok(traceRows[0].startsWith('seed,pass,character,'), 'the trace header');
  assert.equal(traceRows.at(-1), '', 'the trace ends with a whole row');
  assert.ok(traceRows.length > 2, 'no presentation in the trace');
  assert.ok(traceRows.slice(1, -1).every((row) => row.startsWith('-5,')), 'rows of seed -5');
  // The weights at the start, then those after the last complete pass if any.
  const weightRows = texts.weights.split('\n');
  assert.ok([1 + 651 + 1, 1 + 2 * 651 + 1].includes(weightRows.length), `${weightRows.length} weight lines`);
  assert.ok(weightRows.slice(1, 652).every((row) => row.startsWith('0,')), 'the start\'s weights');

  await page.evaluate(catchDownloads);
  await page.click('#download-trace');
  const [saved] = await page.evaluate(() => Promise.all(window.caughtDownloads));
  assert.equal(saved.name, 'digipat-seed--5-trace.csv');

  await page.evaluate(() => window.digipat.newRun());
  await session.waitForPrompt();
  assert.deepEqual(await page.evaluate(offered), none, 'at the new run\'s prompt');
  session.assertNoErrors();
});
