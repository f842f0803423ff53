// The page's layout at a laptop's, a projector's and a phone's size: what a
// class must see is inside the window without scrolling, before, during and
// after a run, and no focus change scrolls the terminal away. Screenshots in
// the build folder's tests/web/ as layout-WxH-*.png.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { kColumns, launchBrowser, openPage } from './page_driver.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// What must be seen at once: the terminal, the run's controls, the status,
// and the panel's glyph, bars and curve.
const kTerminal = ['#terminal .xterm-screen'];
const kControls = ['#hold', '#step', '#stop', '#new-run', '#rate', '#presentation', '#status'];
const kPanel = ['#glyph-shown', '#output-bars', '#learning-curve'];

// After a normal end, the laptop's screen has room for the glyph editor too.
const kEditor = ['#glyph-editor', '.digit-buttons'];

const kScreens = [
  {
    name: '1366x768',
    viewport: { width: 1366, height: 768 },
    seen: [...kTerminal, ...kControls, ...kPanel],
    seenAtEnd: kEditor,
    beside: true,
  },
  { name: '1024x768', viewport: { width: 1024, height: 768 }, seen: [...kTerminal, ...kControls, ...kPanel], beside: true },
  {
    name: '390x844',
    viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
    seen: [...kTerminal, ...kControls],
    beside: false,
  },
];

// Each selector's rectangle, the window's size and scroll, and the terminal's
// font and rows, as the page lays them out now.
function layoutOf(selectors) {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const boxes = {};
  for (const selector of selectors) {
    const element = document.querySelector(selector);
    boxes[selector] = element && element.getClientRects().length > 0
      ? { ...box(element), inPanel: element.closest('#panel') !== null }
      : null;
  }
  const rows = document.querySelector('#terminal .xterm-rows');
  const root = document.documentElement;
  return {
    boxes,
    width: root.clientWidth,
    height: root.clientHeight,
    scrollX: window.scrollX,
    scrollY: window.scrollY,
    scrollWidth: root.scrollWidth,
    terminal: box(document.querySelector('#terminal')),
    panel: box(document.querySelector('#panel')),
    rowsOverflow: rows.scrollWidth > rows.clientWidth,
    // The widest row's text, measured as laid out.
    rowText: (() => {
      const range = document.createRange();
      range.selectNodeContents(rows);
      return box(range);
    })(),
  };
}

function assertSeen(layout, selectors, when) {
  // The panel may scroll on its own: what is in it must be inside its box too.
  const outside = selectors.filter((selector) => {
    const b = layout.boxes[selector];
    const within = b?.inPanel ? layout.panel : { left: 0, top: 0, right: layout.width, bottom: layout.height };
    return !b || b.width === 0 || b.left < Math.max(0, within.left) - 0.5 || b.top < Math.max(0, within.top) - 0.5 ||
      b.right > Math.min(layout.width, within.right) + 0.5 || b.bottom > Math.min(layout.height, within.bottom) + 0.5;
  });
  assert.deepEqual(outside, [], `${when}: not inside the window ${JSON.stringify(layout.boxes)}`);
  assert.equal(layout.scrollY, 0, `${when}: the page is scrolled`);
  assert.equal(layout.scrollX, 0, `${when}: the page is scrolled sideways`);
  assert.ok(layout.scrollWidth <= layout.width, `${when}: the page is wider than the window`);
}

async function layout(session, selectors) {
  return session.page.evaluate(layoutOf, selectors);
}

for (const screen of kScreens) {
  test(`at ${screen.name}: all in view at the start, at the end and after New run`, async () => {
    const session = await openPage(chromium.browser, '', { viewport: screen.viewport });
    const start = await layout(session, screen.seen);
    await session.screenshot(`layout-${screen.name}-start.png`);
    assertSeen(start, screen.seen, 'at the start');
    assert.ok(!start.rowsOverflow, 'the terminal\'s rows are wider than the terminal');
    const screenBox = start.boxes['#terminal .xterm-screen'];
    assert.ok(start.rowText.right <= Math.min(start.terminal.right, start.width),
      `a row's text runs past the terminal: ${JSON.stringify(start.rowText)}`);
    if (screen.beside) {
      assert.ok(start.panel.left >= start.terminal.right, 'the panel is not beside the terminal');
    } else {
      assert.ok(start.panel.top >= start.terminal.bottom, 'the panel is not below the terminal');
      // The 80 columns fill the width, less the page's margins.
      assert.ok(screenBox.width >= start.width * 0.85, `the terminal is ${screenBox.width} px wide`);
    }

    await session.page.evaluate(() => window.digipatPage.setRate(0));
    await session.press('0', 'Enter');
    await session.waitForEnd();
    await session.waitFor('the glyph editor drawn', () =>
      window.digipatPanel.editorReady() && !document.querySelector('.panel-editor').hidden);
    const seenAtEnd = [...screen.seen, ...(screen.seenAtEnd ?? [])];
    const end = await layout(session, seenAtEnd);
    await session.screenshot(`layout-${screen.name}-end.png`);
    assertSeen(end, seenAtEnd, 'at the end');
    // The final screen's first rows stay in view with New run focused.
    assert.equal(await session.page.evaluate(() => document.activeElement.id), 'new-run');
    assert.ok(end.terminal.top >= 0, 'the final screen\'s top rows are scrolled away');

    await session.press('Enter');
    await session.waitForPrompt();
    assertSeen(await layout(session, screen.seen), screen.seen, 'after New run');
    session.assertNoErrors();
  }, { timeout: 300_000 });
}

test('the terminal is refitted when the window changes size, the text never wider than 80 columns', async () => {
  const session = await openPage(chromium.browser, '', { viewport: kScreens[0].viewport });
  const fontSize = () => session.page.evaluate(() =>
    parseFloat(getComputedStyle(document.querySelector('#terminal .xterm-rows')).fontSize));
  const wide = await fontSize();
  for (const viewport of [kScreens[2].viewport, { width: 1024, height: 768 }]) {
    await session.page.setViewport(viewport);
    await session.waitFor('the terminal refitted', (was) =>
      parseFloat(getComputedStyle(document.querySelector('#terminal .xterm-rows')).fontSize) !== was, wide);
    const now = await layout(session, kTerminal);
    assertSeen(now, kTerminal, `at ${viewport.width}x${viewport.height}`);
  }
  assert.ok((await fontSize()) < wide, 'the projector\'s terminal is not smaller than the laptop\'s');
  // The prompt's row still holds the whole prompt: 80 columns, not fewer.
  const first = (await session.screenText()).split('\n')[0];
  assert.equal([...first].length, kColumns);
  session.assertNoErrors();
}, { timeout: 120_000 });

// At 1366 x 768 the terminal's height bounds its font: the room that the
// introduction leaves makes it larger.
test('the presentation mode fills the window with the terminal and the panel; the button or Esc leaves it', async () => {
  const seen = [...kTerminal, ...kControls, ...kPanel];
  const session = await openPage(chromium.browser, '', { viewport: kScreens[0].viewport });
  const normal = await layout(session, seen);
  const presenting = () => session.page.evaluate(() => ({
    on: document.body.classList.contains('presenting'),
    pressed: document.querySelector('#presentation').getAttribute('aria-pressed'),
    intro: document.querySelector('#intro').getClientRects().length > 0,
  }));

  for (const leave of ['button', 'Escape']) {
    await session.page.click('#presentation');
    assert.deepEqual(await presenting(), { on: true, pressed: 'true', intro: false }, `entered (${leave})`);
    await session.waitFor('the terminal refitted', (was) =>
      document.querySelector('#terminal').getBoundingClientRect().height > was, normal.terminal.height);
    const shown = await layout(session, seen);
    assertSeen(shown, seen, 'presenting');
    await session.screenshot(`layout-${kScreens[0].name}-presenting.png`);

    if (leave === 'button') await session.page.click('#presentation');
    else await session.press('Escape');
    assert.deepEqual(await presenting(), { on: false, pressed: 'false', intro: true }, `left by ${leave}`);
  }

  // Esc in the terminal is the program's, and leaves the mode on.
  await session.page.click('#presentation');
  await session.page.focus('#terminal textarea');
  await session.press('Escape');
  assert.equal((await presenting()).on, true, 'the terminal\'s Esc left the presentation mode');
  session.assertNoErrors();
}, { timeout: 120_000 });
