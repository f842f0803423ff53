// The page around the program: the terminal, the rate, the status line, the
// link and the page's public interface, window.digipat (docs/page-api.md).
// The program (digipat-page.js) draws into the terminal and reads its keys;
// this file only moves bytes and requests, and shows what the program reports.
(function () {
  'use strict';

  const COLUMNS = 80;
  const ROWS = 25;
  // The rate control's positions: 1 to MAX_RATE a second on a log scale,
  // and its last position, "as fast as it can".
  const MAX_RATE = 3000;
  const FASTEST_POSITION = 100;
  // The rate a class can follow the first passes at, unless the link says otherwise.
  const DEFAULT_RATE = 20;
  // The link's values, as the program's options take them.
  const LINK_RATE = { min: 1, max: 100000 };
  const LINK_SEED = { min: -32768, max: 32767 };
  const FASTEST_WORD = 'fastest'; // the link's rate for "as fast as it can"
  const KEY_CHUNK = 1024; // the program's key buffer
  // The terminal's font sizes, in pixels, fitted to the page's layout.
  const MIN_FONT_SIZE = 4;
  const MAX_FONT_SIZE = 40;
  const FONT_SIZE_STEP = 0.25;
  const CTRL_C = 3;
  // The program's texts that the interface waits for.
  const SEED_PROMPT = 'Random-number seed (-32768 to 32767)?';
  const BREAK_TEXT = '*Break*';
  // The network's weights, as the program hands them over: InputWeights(i, j)
  // at (i - 1) * HIDDEN + j - 1, then OutputWeights(i, j) from INPUT_WEIGHTS on.
  const INPUTS = 21;
  const HIDDEN = 21;
  const OUTPUTS = 10;
  const INPUT_WEIGHTS = INPUTS * HIDDEN;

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

  // The link: ?seed=N&rate=R. A value the program's options would refuse is
  // named in the status line and not used.
  function readLinkValue(params, name, range) {
    const text = params.get(name);
    if (text === null) return { value: null };
    // Whole decimal numbers only, as the options read them: digits with an
    // optional minus sign, nothing before or after.
    const value = /^-?[0-9]+$/.test(text) ? Number(text) : NaN;
    if (value >= range.min && value <= range.max) return { value: value === 0 ? 0 : value };
    return {
      value: null,
      error: `The link's ${name} "${text}" is not a whole number from ${range.min} to ${range.max}.`,
    };
  }

  function readLink(search) {
    const params = new URLSearchParams(search);
    const errors = [];
    let rate = DEFAULT_RATE;
    if (params.get('rate') === FASTEST_WORD) {
      rate = 0;
    } else {
      const asked = readLinkValue(params, 'rate', LINK_RATE);
      if (asked.error) errors.push(asked.error + ` The page runs at ${DEFAULT_RATE} a second.`);
      if (asked.value !== null) rate = asked.value;
    }
    const seed = readLinkValue(params, 'seed', LINK_SEED);
    if (seed.error) errors.push(seed.error + ' The run asks for its seed.');
    return { rate, seed: seed.value, errors };
  }

  const link = readLink(window.location.search);

  // The public interface (docs/page-api.md).
  const page = {
    version: 1,
    state: 'loading',
    held: false,
    rate: link.rate,
    seed: link.seed,
    exitStatus: undefined,
    runs: 0,
    hold: hold,
    resume: resume,
    step: step,
    stop: stop,
    newRun: newRun,
    setRate: setRate,
    screenText: screenText,
    sendKeys: sendKeys,
    start: start,
    snapshot: snapshot,
    settled: settled,
    download: download,
  };
  window.digipat = page;
  window.digipatPage = page; // the name the page's first tests used

  function changed() {
    checkWaitsSoon();
    document.dispatchEvent(new CustomEvent('digipat:change', {
      detail: {
        state: page.state, held: page.held, rate: page.rate,
        exitStatus: page.exitStatus, seed: page.seed,
      },
    }));
  }

  let runtimeReady = false;
  let linkErrors = link.errors.join(' ');
  let reports = '';
  let stopAsked = false; // this run's break came from stop(), not from the keys
  let typedEarly = ''; // keys typed before the program could take them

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
  wakeChannel.port1.onmessage = wakeProgram;

  function wakeProgram() {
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
      sleepTimer = setTimeout(wakeProgram, timeoutMs);
    }
  }

  const encoder = new TextEncoder();

  // Keys typed before the first run has begun are kept for it.
  function sendKeys(data) {
    const text = String(data);
    if (page.state === 'loading') {
      typedEarly += text;
      return;
    }
    const bytes = encoder.encode(text);
    for (let start = 0; start < bytes.length; start += KEY_CHUNK) {
      const chunk = bytes.subarray(start, start + KEY_CHUNK);
      if (chunk.includes(CTRL_C)) stopAsked = false;
      Module.HEAPU8.set(chunk, Module._digipat_page_key_buffer());
      Module._digipat_page_keys(chunk.length);
    }
    wake();
  }

  // Each request to the run under way: true when it applied.
  function request(exported) {
    if (page.state !== 'running') return false;
    const applied = exported() === 1;
    if (applied) wake();
    return applied;
  }

  function hold() {
    const applied = request(Module._digipat_page_hold);
    if (applied) settleWhen(function () { return page.held; });
    return applied;
  }

  function resume() {
    const applied = request(Module._digipat_page_resume);
    if (applied) settleWhen(function () { return !page.held; });
    return applied;
  }

  function step() {
    const applied = request(Module._digipat_page_step);
    if (applied) {
      const before = stepsDone;
      settleWhen(function () { return stepsDone > before || !page.held; });
    }
    return applied;
  }

  function stop() {
    const applied = request(Module._digipat_page_stop);
    if (applied) {
      stopAsked = true;
      settleWhen(function () { return screenText().includes(BREAK_TEXT); });
    }
    return applied;
  }

  // Waiting for what a request asked for. A wait's test is tried once the
  // program has handed the page what it did (after its call, when it sleeps)
  // and the terminal has taken every byte written before; the wait ends when
  // the test holds, or when the run has ended and nothing more will come.
  let waits = [];
  let waitsCheckDue = false;
  let lastRequest = Promise.resolve();
  let stepsDone = 0; // steps of a held run that are done, held again
  let starting = false; // a start() waits for its run's first display
  let programFailed = false; // no run will come

  function waitFor(test, fail) {
    return new Promise(function (resolve, reject) {
      waits.push({ test, fail: fail || function () { return null; }, resolve, reject });
      checkWaitsSoon();
    });
  }

  function checkWaitsSoon() {
    if (waitsCheckDue || waits.length === 0) return;
    waitsCheckDue = true;
    setTimeout(function () {
      waitsCheckDue = false;
      term.write('', checkWaits);
    }, 0);
  }

  function checkWaits() {
    const pending = [];
    for (const wait of waits) {
      const failure = wait.fail();
      if (failure) wait.reject(failure);
      else if (wait.test()) wait.resolve();
      else pending.push(wait);
    }
    waits = pending;
  }

  function settleWhen(test) {
    lastRequest = waitFor(function () { return page.state !== 'running' || programFailed || test(); });
  }

  // Resolves once the last request that applied has been done.
  function settled() {
    return lastRequest;
  }

  // A new run at `seed`, at `rate` a second (left out: as fast as it can),
  // with no prompt typed by the caller. Resolves once the run has shown its
  // first display; rejects with the reason when it cannot begin.
  function start(options) {
    const asked = options || {};
    const seed = asked.seed === 0 ? 0 : asked.seed; // -0 is 0
    const rate = asked.rate === undefined || asked.rate === null ? 0 : asked.rate;
    if (!wholeNumberIn(seed, LINK_SEED)) {
      return Promise.reject(new RangeError(
        `The seed ${String(seed)} is not a whole number from ${LINK_SEED.min} to ${LINK_SEED.max}.`));
    }
    if (!wholeNumberIn(rate, { min: 0, max: LINK_RATE.max })) {
      return Promise.reject(new RangeError(
        `The rate ${String(rate)} is not a whole number from 0 to ${LINK_RATE.max}.`));
    }
    const begin = startsNow();
    if (typeof begin === 'string') return Promise.reject(new Error(begin));
    // The run that takes the seed: the one at its prompt, or the next.
    const run = begin === typeSeed ? page.runs : page.runs + 1;
    starting = true;
    applyRate(rate);
    writeLinkSoon();
    begin(seed);
    const begun = waitFor(function () {
      return page.state === 'running' && page.runs === run && page.seed === seed &&
        window.digipatPanel.presented() !== null;
    }, function () {
      if (programFailed) return new Error('The program failed.');
      if (page.runs !== run) return null;
      if (page.state === 'ended') return new Error('The run ended before its first display.');
      if (page.seed !== null && page.seed !== seed) {
        return new Error(`The run began with seed ${page.seed}, typed at its prompt.`);
      }
      return null;
    });
    const done = begun.finally(function () { starting = false; });
    lastRequest = done.catch(function () {});
    return done;
  }

  function wholeNumberIn(value, range) {
    return typeof value === 'number' && Number.isInteger(value) && value >= range.min &&
      value <= range.max;
  }

  // How the run of a start() begins now, or why it cannot.
  function startsNow() {
    if (starting) return 'A start is under way.';
    if (page.state === 'loading') return seedTheFirstRun;
    if (page.state === 'ended') return runWithSeed;
    if (page.held) return 'The run is held: resume() or stop() it first.';
    if (atBareSeedPrompt()) return typeSeed;
    return 'A run is under way: stop() it, and start once it has ended.';
  }

  // Before the program has started: its first run takes the seed, as from the link.
  function seedTheFirstRun(seed) {
    page.seed = seed;
    changed();
  }

  function runWithSeed(seed) {
    Module._digipat_page_set_seed(seed);
    newRun();
  }

  // The run asks for its seed and nothing is typed yet: the page types it.
  function typeSeed(seed) {
    sendKeys(String(seed) + '\r');
  }

  function atBareSeedPrompt() {
    if (page.state !== 'running' || page.seed !== null) return false;
    const rows = screenText().split('\n').map(function (row) { return row.trimEnd(); });
    const written = rows.filter(function (row) { return row !== ''; });
    return written.length > 0 && written[written.length - 1].endsWith(SEED_PROMPT) &&
      window.digipatPanel.presented() === null;
  }

  // The presentation on the screen, as the program keeps it (docs/page-api.md).
  function snapshot() {
    const panel = window.digipatPanel;
    const shown = page.state === 'loading' || !panel ? null : panel.presented();
    if (!shown) return null;
    const ended = page.state === 'ended' && page.exitStatus === 0;
    const values = panel.presentedWeights(ended);
    return {
      pass: shown.pass,
      character: shown.character,
      outputs: shown.texts,
      weights: values ? weightTables(values) : null,
      ended: ended,
    };
  }

  // The Singles as numbers, row i - 1 for unit i of the layer below.
  function weightTables(values) {
    const rows = function (start, count, width) {
      const table = [];
      for (let i = 0; i < count; i++) {
        table.push(Array.from(values.subarray(start + i * width, start + (i + 1) * width)));
      }
      return table;
    };
    return { input: rows(0, INPUTS, HIDDEN), output: rows(INPUT_WEIGHTS, HIDDEN, OUTPUTS) };
  }

  // The run's trace or weights CSV once it has ended, as a Blob of the very
  // bytes the program wrote (its files' for the same seed); null while a run
  // is under way, before the first has ended, or when no seed was given.
  const DOWNLOADS = { trace: 0, weights: 1 };
  function download(which) {
    if (!Object.prototype.hasOwnProperty.call(DOWNLOADS, which)) return null;
    if (!runtimeReady || programFailed || page.state !== 'ended' || page.seed === null) return null;
    const number = DOWNLOADS[which];
    const data = Module._digipat_page_download_data(number) >>> 0;
    const length = Module._digipat_page_download_length(number) >>> 0;
    return new Blob([Module.HEAPU8.slice(data, data + length)], { type: 'text/csv' });
  }

  // The link follows the page: the rate as set, the seed once a run's is
  // known. A rate control that is dragged writes it once it comes to rest
  // (browsers refuse many writes in a row).
  const LINK_REST_MS = 200;
  let linkTimer = 0;

  function writeLinkSoon() {
    clearTimeout(linkTimer);
    linkTimer = setTimeout(writeLink, LINK_REST_MS);
  }

  function writeLink() {
    clearTimeout(linkTimer);
    linkTimer = 0;
    const params = new URLSearchParams(window.location.search);
    params.set('rate', page.rate === 0 ? FASTEST_WORD : String(page.rate));
    if (page.seed === null) params.delete('seed');
    else params.set('seed', String(page.seed));
    try {
      history.replaceState(history.state, '', '?' + params.toString() + window.location.hash);
    } catch (error) {
      // Some browsers refuse it for pages opened from a file: the link stays.
    }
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

  // 0: as fast as it can; otherwise a whole number of presentations a second
  // that the link could hold.
  function setRate(perSecond) {
    const asked = Number(perSecond);
    if (!Number.isInteger(asked) || asked < 0 || asked > LINK_RATE.max) return false;
    applyRate(asked);
    writeLinkSoon();
    return true;
  }

  function applyRate(perSecond) {
    const before = page.rate;
    page.rate = perSecond;
    rateControl.value = String(positionOfRate(page.rate));
    showRate();
    if (runtimeReady) Module._digipat_page_set_rate(page.rate);
    if (before !== page.rate) changed();
  }

  function showRate() {
    const text = page.rate === 0 ? 'as fast as it can' : page.rate + ' a second';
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
  // The status line: what happened, in words.

  function showStatus(text) {
    const parts = [text];
    if (linkErrors) parts.push(linkErrors);
    if (reports) parts.push(reports);
    statusLine.textContent = parts.join(' ');
  }

  function endingWords(status, message) {
    if (status === 0 && !message) return 'The run ended normally.';
    if (status === 130) return stopAsked ? 'Stopped.' : 'Stopped with Ctrl+C.';
    if (message) return `${message}: the run stopped with an error.`;
    return `The run stopped (status ${status}).`;
  }

  function runningWords() {
    return page.seed === null ? 'The run has begun: type a seed at the prompt.'
      : `The run has begun with seed ${page.seed}.`;
  }

  // Runs.

  function newRun() {
    if (page.state !== 'ended') return false;
    reports = '';
    linkErrors = '';
    page.seed = null;
    writeLink();
    newRunButton.disabled = true;
    const runsBefore = page.runs;
    lastRequest = waitFor(function () { return page.runs > runsBefore || programFailed; });
    Module._digipat_page_new_run();
    wake();
    term.focus();
    return true;
  }

  newRunButton.addEventListener('click', newRun);
  terminalElement.addEventListener('click', function () { term.focus(); });
  term.onData(sendKeys);

  // A paced run waits while the page is hidden, and goes on at its rate from
  // the page's return, or from a freeze's end: the time away is not made up.
  function tellHidden(hidden) {
    if (!runtimeReady) return;
    Module._digipat_page_set_hidden(hidden);
    wake();
  }
  document.addEventListener('visibilitychange', function () {
    tellHidden(document.visibilityState === 'hidden' ? 1 : 0);
  });
  document.addEventListener('resume', function () { tellHidden(-1); });

  // What the panel hands over for a frame is shown once the terminal has
  // taken the frame's bytes.
  let frameActions = [];

  window.Module = {
    digipatWithFrame: function (action) { frameActions.push(action); },
    digipatWrite: function (bytes) {
      const actions = frameActions;
      frameActions = [];
      term.write(bytes, function () {
        actions.forEach(function (action) { action(); });
        checkWaitsSoon();
      });
    },
    digipatSleep: sleep,
    digipatReport: function (text) {
      reports = (reports + ' ' + text.trim()).trim();
      showStatus(statusLine.dataset.words || '');
    },
    digipatRunStarted: function () {
      page.runs += 1;
      page.exitStatus = undefined;
      page.held = false;
      page.state = 'running';
      stopAsked = false;
      newRunButton.disabled = true;
      setWords(runningWords());
      changed();
      if (typedEarly) {
        const keys = typedEarly;
        typedEarly = '';
        setTimeout(function () { sendKeys(keys); }, 0);
      }
    },
    digipatSeed: function (seed) {
      const before = page.seed;
      page.seed = seed;
      writeLink();
      if (!page.held) setWords(runningWords()); // the training begins
      if (before !== seed) changed();
    },
    digipatHeld: function (held) {
      if (held && page.held) { // a step is done: held again
        stepsDone += 1;
        checkWaitsSoon();
        return;
      }
      page.held = Boolean(held);
      setWords(page.held ? 'Held: any key resumes' : runningWords());
      changed();
    },
    // The run has ended once the terminal has taken its last frame, and the
    // panel what goes with it.
    digipatRunEnded: function (status, message) {
      term.write('', function () {
        page.exitStatus = status;
        page.held = false;
        page.state = 'ended';
        newRunButton.disabled = false;
        setWords(endingWords(status, message));
        changed();
        newRunButton.focus({ preventScroll: true });
      });
    },
    onRuntimeInitialized: function () {
      runtimeReady = true;
      Module._digipat_page_set_rate(page.rate);
      if (page.seed !== null) Module._digipat_page_set_seed(page.seed);
      if (document.visibilityState === 'hidden') Module._digipat_page_set_hidden(1);
    },
    onAbort: function (what) {
      programFailed = true;
      page.state = 'ended';
      setWords('The program failed: ' + what);
      changed();
    },
  };

  function setWords(text) {
    statusLine.dataset.words = text;
    showStatus(text);
  }

  applyRate(page.rate);
  if (linkErrors) setWords('Loading the program…');
  term.focus();
  const program = document.createElement('script');
  program.src = 'digipat-page.js';
  program.onerror = function () { setWords('digipat-page.js did not load.'); };
  document.body.appendChild(program);
})();
