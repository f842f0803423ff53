// The weights and the unit details that the program keeps for the panel: a
// held presentation's, those after its changes (which the next presentation
// computes with), and a unit's detail, each value equal to the native run's
// where the reference data give it.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import {
  keepPanelExports,
  launchBrowser,
  openPage,
  referenceData,
  screenSettled,
  singleFromHex,
} from './page_driver.mjs';

const kWeightCount = 651;
const kInputWeightCount = 441;

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// OutputOut(j) of seed 0's presentations as the native program computes
// them, by "pass character".
function nativeOutputs() {
  const outputs = new Map();
  for (const line of referenceData('seed0-activations.txt').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [pass, character, ...bits] = line.split(' ');
    const values = bits.map(singleFromHex);
    outputs.set(`${pass} ${character}`, values);
  }
  return outputs;
}

async function heldPresentation(session) {
  await session.waitFor('the hold', () => window.digipat.held);
  await screenSettled(session);
  return session.page.evaluate(() => {
    const { pass, character, texts } = window.digipatPanel.shown();
    const e = window.panelExports;
    const before = e.weights(pass, character, false);
    const changed = e.weights(pass, character, true);
    return {
      pass,
      character,
      texts,
      screen: window.digipat.screenText(),
      isFloat32: before instanceof Float32Array,
      before: Array.from(before),
      after: Array.from(changed),
      output: e.unitDetail(pass, character, 'output', 4),
      hidden: e.unitDetail(pass, character, 'hidden', 20),
      none: [
        e.weights(pass + 1, character, false),
        e.unitDetail(pass, character, 'hidden', 21),
        e.unitDetail(pass, character, 'output', 11),
        e.unitDetail(pass, character, 'other', 1),
      ],
    };
  });
}

const single = (text) => Math.fround(Number(text));

test('a held presentation\'s weights and details, and the step after it', async () => {
  const session = await openPage(chromium.browser, '?rate=20');
  await session.page.evaluateOnNewDocument(keepPanelExports);
  await session.page.reload({ waitUntil: 'load' });
  await session.waitForPrompt();
  await session.press('0', 'Enter');
  await session.waitFor('the fourth presentation', () =>
    /Character number +4/.test(window.digipat.screenText()));
  assert.equal(await session.page.evaluate(() => window.digipat.hold()), true);
  const held = await heldPresentation(session);

  const pass = new RegExp(`Pass number +${held.pass} +Character number +${held.character} `);
  assert.match(held.screen, pass, 'the panel holds another presentation than the screen');
  assert.ok(held.isFloat32, 'the weights are not Singles');
  assert.equal(held.before.length, kWeightCount);
  assert.equal(held.after.length, kWeightCount);
  assert.deepEqual(held.none, [null, null, null, null]);

  // Output unit 4: the weights from the hidden units and what its detail says of them.
  const native = nativeOutputs().get(`${held.pass} ${held.character}`);
  const { output, hidden } = held;
  assert.equal(output.layer, 'output');
  assert.equal(output.steps.length, 21);
  assert.equal(output.out.text, held.texts[3], 'the detail shows another output than the panel');
  assert.equal(single(output.out.shortest), native[3], 'the output differs from the native run\'s');
  output.steps.forEach((step, m) => {
    assert.equal(single(step.weight.shortest), held.before[kInputWeightCount + m * 10 + 3], `from ${m + 1}`);
    assert.equal(single(step.weightAfter.shortest), held.after[kInputWeightCount + m * 10 + 3]);
  });
  assert.equal(output.steps[20].input.text, '1', 'the bias unit');
  // Hidden unit 20: its weights from the 21 inputs, the bias input last.
  assert.equal(hidden.layer, 'hidden');
  assert.ok('backSum' in hidden && !('target' in hidden));
  hidden.steps.forEach((step, m) => {
    assert.equal(single(step.weight.shortest), held.before[m * 21 + 19], `input ${m + 1}`);
    assert.equal(single(step.weightAfter.shortest), held.after[m * 21 + 19]);
    assert.ok(['0', '1'].includes(step.input.text), step.input.text);
  });
  assert.equal(hidden.steps[20].input.text, '1', 'the bias input');

  // One step on: the next presentation computes with the weights after this one.
  assert.equal(await session.page.evaluate(() => window.digipat.step()), true);
  await session.waitFor('the step', (c) =>
    window.digipatPanel.shown().character === c % 10 + 1, held.character);
  const next = await heldPresentation(session);
  assert.deepEqual(next.before, held.after, 'the step did not compute with the changed weights');
  const nextNative = nativeOutputs().get(`${next.pass} ${next.character}`);
  assert.equal(single(next.output.out.shortest), nextNative[3]);

  assert.equal(await session.page.evaluate(() => window.digipat.stop()), true);
  await session.waitForText('Hit any key to return to system');
  session.assertNoErrors();
}, { timeout: 180_000 });
