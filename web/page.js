// The page around the program: the terminal, the rate control, the status
// line and "New run". The program (digipat-page.js) draws into the terminal
// and reads its keys; this file only moves bytes and shows what it reports.
(function () {
  'use strict';

  const COLUMNS = 80;
  const ROWS = 25;
  // The rate control's positions: 1 to MAX_RATE a second on a log scale,
  // and its last position, "as fast as it can".
  const MAX_RATE = 3000;
  const FASTEST_POSITION = 100;
  const KEY_CHUNK = 1024; // the program's key buffer
  // The terminal's font sizes, in pixels, fitted to the page's layout.
  const MIN_FONT_SIZE = 4;
  const MAX_FONT_SIZE = 40;
  const FONT_SIZE_STEP = 0.25;

  // The colours of the PC's text mode, in the order of the ANSI colours.
  const theme = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const terminalElement = document.getElementById('terminal');
  const rateControl = document.getElementById('rate');
  const rateText = document.getElementById('rate-value');
  const newRunButton = document.getElementById('new-run');
  const statusLine = document.getElementById('status');

  const term = new Terminal({
    cols: COLUMNS, rows: ROWS, scrollback: 0, theme: theme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16, cursorBlink: !prefersReducedMotion(), cursorStyle: 'underline',
    allowTransparency: false,
  });
  term.open(terminalElement);
  fitTerminalToItsArea();
  followMotionPreference();
  leaveTerminalByEscThenTab();

  const page = {
    state: 'loading',
    exitStatus: undefined,
    runs: 0,
    screenText: screenText,
    newRun: newRun,
    setRate: setRate,
  };
  window.digipatPage = page;

  let reports = '';
  let runtimeReady = false;
  let rate = rateFromAddress();

  // The terminal's rows as shown, each padded to 80 characters.
  function screenText() {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < ROWS; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      const text = line ? line.translateToString(false, 0, COLUMNS) : '';
      rows.push(text.padEnd(COLUMNS, ' ').slice(0, COLUMNS));
    }
    return rows.join('\n');
  }

  // Sleeping and waking the program: it suspends in digipatSleep and goes on
  // when wakeUp is called, from a task of its own, never inside a call into it.
  let sleeper = null;
  let sleepTimer = 0;
  const wakeChannel = new MessageChannel();
  wakeChannel.port1.onmessage = resume;

  function resume() {
    if (sleepTimer !== 0) {
      clearTimeout(sleepTimer);
      sleepTimer = 0;
    }
    const wakeUp = sleeper;
    sleeper = null;
    if (wakeUp) wakeUp();
  }

  function wake() {
    if (sleeper) wakeChannel.port2.postMessage(0);
  }

  // A zero timeout goes on at once, after the browser's own tasks (a timer's
  // would be clamped to several milliseconds); a negative one waits for wake().
  function sleep(timeoutMs, wakeUp) {
    sleeper = wakeUp;
    if (timeoutMs === 0) {
      wakeChannel.port2.postMessage(0);
    } else if (timeoutMs > 0) {
      sleepTimer = setTimeout(resume, timeoutMs);
    }
  }

  const encoder = new TextEncoder();

  function sendKeys(data) {
    if (!runtimeReady) return;
    const bytes = encoder.encode(data);
    for (let start = 0; start < bytes.length; start += KEY_CHUNK) {
      const chunk = bytes.subarray(start, start + KEY_CHUNK);
      Module.HEAPU8.set(chunk, Module._digipat_page_key_buffer());
      Module._digipat_page_keys(chunk.length);
    }
    wake();
  }

  // The rate control.

  function rateOfPosition(position) {
    if (position >= FASTEST_POSITION) return 0;
    return Math.max(1, Math.round(Math.pow(MAX_RATE, position / (FASTEST_POSITION - 1))));
  }

  function positionOfRate(perSecond) {
    if (perSecond <= 0) return FASTEST_POSITION;
    const position = Math.round((FASTEST_POSITION - 1) * Math.log(perSecond) / Math.log(MAX_RATE));
    return Math.min(FASTEST_POSITION - 1, Math.max(0, position));
  }

  function rateFromAddress() {
    const asked = new URLSearchParams(window.location.search).get('rate');
    if (asked === null || !/^\d+$/.test(asked)) return 0;
    return Number(asked);
  }

  function setRate(perSecond) {
    rate = Math.max(0, Math.floor(Number(perSecond) || 0));
    rateControl.value = String(positionOfRate(rate));
    showRate();
    if (runtimeReady) Module._digipat_page_set_rate(rate);
  }

  function showRate() {
    const text = rate === 0 ? 'as fast as it can' : rate + ' a second';
    rateText.textContent = text;
    rateControl.setAttribute('aria-valuetext', text);
  }

  rateControl.min = '0';
  rateControl.max = String(FASTEST_POSITION);
  rateControl.addEventListener('input', function () {
    setRate(rateOfPosition(Number(rateControl.value)));
  });

  // The terminal in the page's layout.

  // The largest font, in steps of FONT_SIZE_STEP, at which the 80 x 25 cells
  // fit the terminal's area: its width, and when the layout gives the
  // terminal's column a height (--fit-height: yes), the area's height with
  // what the column has left free. Refitted whenever either changes size.
  function fitTerminalToItsArea() {
    const area = terminalElement.parentElement;
    const column = area.parentElement;
    const screen = terminalElement.querySelector('.xterm-screen');
    const fit = function () {
      const byHeight = getComputedStyle(area).getPropertyValue('--fit-height').trim() === 'yes';
      const width = area.clientWidth - (terminalElement.offsetWidth - screen.offsetWidth);
      const height = byHeight
        ? area.clientHeight + freeHeight(column) - (terminalElement.offsetHeight - screen.offsetHeight)
        : Infinity;
      // The cells grow in proportion to the font, rounded to whole pixels.
      const scale = Math.min(width / screen.offsetWidth, height / screen.offsetHeight);
      let size = Math.floor(term.options.fontSize * scale / FONT_SIZE_STEP) * FONT_SIZE_STEP;
      size = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, size));
      if (size !== term.options.fontSize) term.options.fontSize = size;
      while ((screen.offsetWidth > width || screen.offsetHeight > height) &&
             term.options.fontSize > MIN_FONT_SIZE) {
        term.options.fontSize -= FONT_SIZE_STEP;
      }
    };
    let requested = false;
    const observer = new ResizeObserver(function () {
      if (requested) return;
      requested = true;
      requestAnimationFrame(function () {
        requested = false;
        fit();
      });
    });
    observer.observe(area);
    observer.observe(column);
    fit();
  }

  // The height that a column's children leave free at its bottom.
  function freeHeight(column) {
    const first = column.firstElementChild;
    const last = column.lastElementChild;
    return column.clientHeight - (last.offsetTop + last.offsetHeight - first.offsetTop);
  }

  function prefersReducedMotion() {
    return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  }

  // The cursor blinks unless the user asks for less motion.
  function followMotionPreference() {
    window.matchMedia('(prefers-reduced-motion: reduce)').addEventListener('change', function () {
      term.options.cursorBlink = !prefersReducedMotion();
    });
  }

  // Tab is a key of the program, so the terminal keeps it; a Tab (or
  // Shift+Tab) right after an Esc moves the focus on instead. The Esc itself
  // still goes to the program. The help text says so, for screen readers too.
  function leaveTerminalByEscThenTab() {
    const modifiers = ['Shift', 'Control', 'Alt', 'Meta'];
    let afterEsc = false;
    term.textarea.setAttribute('aria-describedby', 'terminal-keys');
    terminalElement.addEventListener('keydown', function (event) {
      if (modifiers.includes(event.key)) return;
      if (event.key === 'Tab' && afterEsc) {
        event.stopPropagation(); // not to the terminal: the browser moves the focus
      }
      afterEsc = event.key === 'Escape';
    }, true);
    term.textarea.addEventListener('blur', function () { afterEsc = false; });
  }

  // Runs.

  function showStatus(text) {
    statusLine.textContent = reports ? text + ' ' + reports : text;
  }

  function newRun() {
    if (page.state !== 'ended') return false;
    reports = '';
    newRunButton.disabled = true;
    Module._digipat_page_new_run();
    wake();
    term.focus();
    return true;
  }

  newRunButton.addEventListener('click', newRun);
  terminalElement.addEventListener('click', function () { term.focus(); });
  term.onData(sendKeys);

  window.Module = {
    digipatWrite: function (bytes) { term.write(bytes); },
    digipatSleep: sleep,
    digipatReport: function (text) {
      reports += text.trim() + ' ';
      reports = reports.trimStart();
      showStatus(statusLine.textContent);
    },
    digipatRunStarted: function () {
      page.runs += 1;
      page.exitStatus = undefined;
      page.state = 'running';
      newRunButton.disabled = true;
      showStatus('Running.');
    },
    digipatRunEnded: function (status) {
      page.exitStatus = status;
      page.state = 'ended';
      newRunButton.disabled = false;
      showStatus('The run has ended with status ' + status + '.');
      newRunButton.focus({ preventScroll: true });
    },
    onRuntimeInitialized: function () {
      runtimeReady = true;
      Module._digipat_page_set_rate(rate);
    },
    onAbort: function (what) {
      page.state = 'ended';
      showStatus('The program failed: ' + what);
    },
  };

  setRate(rate);
  term.focus();
  const program = document.createElement('script');
  program.src = 'digipat-page.js';
  program.onerror = function () { showStatus('digipat-page.js did not load.'); };
  document.body.appendChild(program);
})();
