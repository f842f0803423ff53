// The interface that lessons and embedding pages drive the page with:
// start() with a seed and a rate, settled() after each request, and
// snapshot() of the presentation on the screen, its weights bit for bit the
// program's (the native run's where the reference data give them).
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import {
  kInterruptedStatus,
  kRunDeadlineMs,
  kSeedPrompt,
  keepPanelExports,
  launchBrowser,
  openPage,
  referenceData,
  screenSettled,
  singleFromHex,
  sleep,
} from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const kInputs = 21;
const kHidden = 21;
const kOutputs = 10;

// Seed 0's weights as the native program has them, `start` (before the first
// pass) or `end` (after the last): {input, output} indexed as snapshot() is.
function nativeWeights(when) {
  const tables = {
    input: Array.from({ length: kInputs }, () => new Array(kHidden).fill(null)),
    output: Array.from({ length: kHidden }, () => new Array(kOutputs).fill(null)),
  };
  for (const line of referenceData('seed0-weights.txt').split('\n')) {
    const [at, name, from, to, hex] = line.split(' ');
    if (at !== when) continue;
    const table = name === 'InputWeights' ? tables.input : tables.output;
    table[Number(from) - 1][Number(to) - 1] = singleFromHex(hex);
  }
  return tables;
}

// Compares by bit pattern, so that -0 and 0 differ and every NaN is one.
function assertSameSingles(actual, expected, what) {
  const bits = (tables) =>
    ['input', 'output'].map((layer) =>
      tables[layer].map((row) => row.map((value) => new Uint32Array(new Float32Array([value]).buffer)[0])));
  assert.equal(actual.input.length, kInputs, `${what}: input rows`);
  assert.equal(actual.output.length, kHidden, `${what}: output rows`);
  assert.deepEqual(bits(actual), bits(expected), what);
}

// The ten outputs' texts on the screen, and the presentation's pass and character.
function screenOutputs(screen) {
  const outputs = [...screen.matchAll(/^Neuron # +\d+ +actual = +(\S+)/gm)].map((m) => m[1]);
  const match = /Pass number +(\d+) +Character number +(\d+)/.exec(screen);
  return { outputs, pass: match && Number(match[1]), character: match && Number(match[2]) };
}

const flat = (weights) => weights.input.flat().concat(weights.output.flat());

function assertSnapshotIsScreen(snapshot, screen, what) {
  const shown = screenOutputs(screen);
  assert.deepEqual(
    { pass: snapshot.pass, character: snapshot.character, outputs: snapshot.outputs.map((t) => t.trim()) },
    shown,
    `${what}: the snapshot is not the presentation on the screen`,
  );
}

// What a rejected start() gives the page's caller: the error's name, or 'resolved'.
function startOutcome(options) {
  return window.digipat.start(options).then(
    () => 'resolved',
    (error) => error.name,
  );
}

test('start() at the seed prompt runs unpaced; bad values are refused; the end gives the final weights', async () => {
  const session = await openPage(chromium.browser);
  assert.equal(await session.page.evaluate(() => window.digipat.snapshot()), null, 'a snapshot at the prompt');
  const refused = [
    [{ seed: 32768 }, 'RangeError'],
    [{ seed: -32769 }, 'RangeError'],
    [{ seed: 1.5 }, 'RangeError'],
    [{ seed: '7' }, 'RangeError'],
    [{}, 'RangeError'],
    [undefined, 'RangeError'],
    [{ seed: 0, rate: -1 }, 'RangeError'],
    [{ seed: 0, rate: 100001 }, 'RangeError'],
    [{ seed: 0, rate: 'fastest' }, 'RangeError'],
  ];
  for (const [options, outcome] of refused) {
    assert.equal(await session.page.evaluate(startOutcome, options), outcome, JSON.stringify(options));
  }
  assert.equal(await session.page.evaluate(() => window.digipat.rate), 20, 'a refused start changed the rate');
  // The seed is typed only at a bare prompt of a run that is not held.
  await session.page.evaluate(async () => {
    window.digipat.hold();
    await window.digipat.settled();
  });
  assert.equal(await session.page.evaluate(startOutcome, { seed: 0 }), 'Error', 'a start while held');
  await session.page.evaluate(async () => {
    window.digipat.resume();
    await window.digipat.settled();
  });
  await session.press('4');
  await session.waitForText(`${kSeedPrompt}4`);
  assert.equal(await session.page.evaluate(startOutcome, { seed: 0 }), 'Error', 'a start after a key typed');
  await session.press('Backspace');
  await session.waitFor('the bare prompt', (p) => !window.digipat.screenText().startsWith(`${p}4`), kSeedPrompt);

  const begun = await session.page.evaluate(async () => {
    const result = await window.digipat.start({ seed: 0 });
    const { seed, rate, state, runs } = window.digipat;
    return { result, seed, rate, state, runs, screen: window.digipat.screenText() };
  });
  assert.deepEqual(
    { seed: begun.seed, rate: begun.rate, state: begun.state, runs: begun.runs },
    { seed: 0, rate: 0, state: 'running', runs: 1 },
  );
  assert.equal(begun.result, undefined);
  assert.match(begun.screen, /Pass number +\d+ +Character number +\d+/, 'no display when start() resolved');
  assert.equal(await session.page.evaluate(startOutcome, { seed: 1 }), 'Error', 'a start during a run');

  assert.equal((await session.waitForEnd(kRunDeadlineMs)).exitStatus, 0);
  const ended = await session.page.evaluate(() => ({
    snapshot: window.digipat.snapshot(),
    screen: window.digipat.screenText(),
  }));
  assert.equal(ended.snapshot.ended, true);
  assertSnapshotIsScreen(ended.snapshot, ended.screen, 'after the end');
  assert.deepEqual([ended.snapshot.pass, ended.snapshot.character], [1000, 10]);
  assertSameSingles(ended.snapshot.weights, nativeWeights('end'), 'the final weights');
  session.assertNoErrors();
}, { timeout: kRunDeadlineMs + 60_000 });

test('start() while loading and after a run; settled() after hold, step, resume and stop', async () => {
  const session = await openPage(chromium.browser, '?rate=50');
  await session.page.evaluateOnNewDocument(keepPanelExports);
  // Called as soon as the interface is there, before the program has loaded.
  await session.page.evaluateOnNewDocument(() => {
    document.addEventListener('DOMContentLoaded', () => {
      window.startedWhile = window.digipat.state;
      window.started = window.digipat.start({ seed: 0, rate: 1 }).then(() => {
        window.digipat.hold();
        return window.digipat.settled();
      });
    });
  });
  await session.page.reload({ waitUntil: 'load' });
  const first = await session.page.evaluate(async () => {
    await window.started;
    const snapshot = window.digipat.snapshot();
    const weights = (pass, character) => Array.from(window.panelExports.weights(pass, character, false));
    return {
      startedWhile: window.startedWhile,
      kept: weights(snapshot.pass, snapshot.character),
      firstKept: snapshot.character <= 5 ? weights(1, 1) : null,
      held: window.digipat.held,
      rate: window.digipat.rate,
      snapshot,
      screen: window.digipat.screenText(),
    };
  });
  assert.equal(first.startedWhile, 'loading');
  assert.equal(first.held, true);
  assert.equal(first.rate, 1);
  assert.ok(!first.screen.startsWith(kSeedPrompt), 'the run asked for its seed');
  assert.equal(first.snapshot.ended, false);
  assertSnapshotIsScreen(first.snapshot, first.screen, 'held at the start');
  assert.equal(first.snapshot.pass, 1, 'held past the first pass at 1 a second');
  assert.deepEqual(flat(first.snapshot.weights), first.kept,
    'the snapshot\'s weights are not those the presentation computed with');
  if (first.snapshot.character === 1) {
    assertSameSingles(first.snapshot.weights, nativeWeights('start'), 'the first presentation computed with');
  } else {
    assert.deepEqual(first.firstKept, flat(nativeWeights('start')), 'the first presentation computed with');
  }
  assert.equal(await screenSettled(session), first.screen, 'the screen changed after hold() settled');

  // Each step settles held again, on the next presentation, ready for the next step.
  const heldAt = first.snapshot.character;
  for (let character = heldAt + 1; character <= heldAt + 3; ++character) {
    const stepped = await session.page.evaluate(async () => {
      const applied = window.digipat.step();
      await window.digipat.settled();
      const snapshot = window.digipat.snapshot();
      const kept = window.panelExports.weights(snapshot.pass, snapshot.character, false);
      return { applied, held: window.digipat.held, snapshot, kept: Array.from(kept), screen: window.digipat.screenText() };
    });
    assert.equal(stepped.applied, true, `step to character ${character}`);
    assert.equal(stepped.held, true);
    assertSnapshotIsScreen(stepped.snapshot, stepped.screen, `step to character ${character}`);
    assert.deepEqual([stepped.snapshot.pass, stepped.snapshot.character], [1, character]);
    assert.deepEqual(flat(stepped.snapshot.weights), stepped.kept, 'the snapshot\'s weights are not those the presentation computed with');
  }

  const resumed = await session.page.evaluate(async () => {
    window.digipat.setRate(50);
    const applied = window.digipat.resume();
    await window.digipat.settled();
    return { applied, held: window.digipat.held };
  });
  assert.deepEqual(resumed, { applied: true, held: false });
  await session.waitFor('the run to go on', (c) => window.digipat.snapshot().character >= c, heldAt + 5);

  const heldAgain = await session.page.evaluate(async () => {
    window.digipat.hold();
    await window.digipat.settled();
    return { held: window.digipat.held, snapshot: window.digipat.snapshot(), screen: window.digipat.screenText() };
  });
  assert.equal(heldAgain.held, true);
  assertSnapshotIsScreen(heldAgain.snapshot, heldAgain.screen, 'held again');
  await sleep(300);
  assert.equal(await session.screenText(), heldAgain.screen, 'the run went on after hold() settled');

  const stopped = await session.page.evaluate(async () => {
    window.digipat.stop();
    await window.digipat.settled();
    return { screen: window.digipat.screenText(), snapshot: window.digipat.snapshot() };
  });
  assert.match(stopped.screen, /\*Break\*/);
  // A break while held ends the hold and breaks before the next presentation.
  assert.deepEqual(stopped.snapshot, heldAgain.snapshot, 'the snapshot after the break');
  await session.waitForText('Hit any key to return to system');
  await session.page.focus('#terminal textarea');
  await session.press(' ');
  assert.equal((await session.waitForEnd(30_000)).exitStatus, kInterruptedStatus);
  assert.equal((await session.page.evaluate(() => window.digipat.snapshot())).ended, false);

  // After the end: a new run with its seed and rate, without the prompt.
  const next = await session.page.evaluate(async () => {
    await window.digipat.start({ seed: 5, rate: 20 });
    const { seed, rate, runs, state } = window.digipat;
    return { seed, rate, runs, state, screen: window.digipat.screenText() };
  });
  assert.deepEqual({ seed: next.seed, rate: next.rate, runs: next.runs, state: next.state },
    { seed: 5, rate: 20, runs: 2, state: 'running' });
  assert.ok(!next.screen.includes(kSeedPrompt.trim()), 'the new run asked for its seed');
  assert.match(await session.page.evaluate(() => window.location.search), /seed=5/);
  assert.equal(await session.page.evaluate(() => window.digipat.stop()), true);
  await session.waitForText('Hit any key to return to system');
  session.assertNoErrors();
}, { timeout: 240_000 });
