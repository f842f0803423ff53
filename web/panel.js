// The panel beside the terminal: the glyph presented, the ten outputs, the
// learning curve and the score, then the glyph editor once a run has ended.
// The program hands its data to window.digipatPanelFeed with the terminal's
// frame that shows it, so that the panel shows what the terminal shows; the
// panel keeps the latest and draws at most once an animation frame. Every
// number it prints comes from the program as text: the bars and the curve
// are drawing only.
(function () {
  "use strict";

  const kRows = 5;
  const kColumns = 4;
  const kOutputCount = 10;
  const kPassCount = 1000;
  const kGlyphCount = 10;
  const kCurveInterval = 250; // milliseconds between two redraws of the curve
  const kCurveHeight = 180;
  const kCurveMinWidth = 300;
  // The curve's colours come from the panel's style, for the colour scheme in use.
  const kCurveColours = { text: "--panel-curve-text", grid: "--panel-curve-grid", line: "--panel-curve-line" };

  const state = {
    exports: null, // the program's functions: tryGlyph, trainingGlyph
    shown: null, // the outputs the bars show: a presentation or a glyph tried
    presented: null, // the presentation the terminal shows, whatever the bars show
    recognised: null,
    passes: [],
    errors: [],
    curveDrawn: 0, // how many of the points the curve has
    curveDrawnAt: -Infinity,
    curveTimer: 0,
    frameRequested: false,
    dirty: false,
    editorReady: false,
    editorGlyph: 0,
    editorMessage: "",
    drawing: true,
  };

  const view = {};

  function element(tag, attributes, children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (name === "text") node.textContent = value;
      else node.setAttribute(name, value);
    }
    for (const child of children || []) node.appendChild(child);
    return node;
  }

  // The digit that neuron j stands for: neurons 1 to 9, then 0 for neuron 10.
  function digitOf(neuron) {
    return neuron % 10;
  }

  function glyphCells(className) {
    const cells = [];
    for (let row = 1; row <= kRows; ++row) {
      for (let column = 1; column <= kColumns; ++column) {
        cells.push(element("span", { class: className, "data-row": row, "data-column": column }));
      }
    }
    return cells;
  }

  function buildPresented() {
    view.glyphCells = glyphCells("pixel");
    view.glyph = element(
      "div",
      { id: "glyph-shown", class: "glyph", role: "img", "aria-label": "Glyph presented: no glyph yet" },
      view.glyphCells
    );
    view.glyphTitle = element("h3", { id: "glyph-title", text: "Glyph presented" });
    view.glyphCaption = element("p", { class: "caption", text: "No glyph yet" });
    return element("section", { class: "panel-glyph", "aria-labelledby": "glyph-title" }, [
      view.glyphTitle,
      view.glyph,
      view.glyphCaption,
    ]);
  }

  function buildBars() {
    view.bars = [];
    const list = element("ol", { id: "output-bars", class: "bars" });
    for (let neuron = 1; neuron <= kOutputCount; ++neuron) {
      const fill = element("span", { class: "fill" });
      const bar = { fill, value: element("span", { class: "value" }) };
      // The marks are shown by the row's classes; each has a word for screen readers.
      bar.item = element("li", { class: "bar-row" }, [
        element("span", { class: "digit" }, [
          element("span", { class: "visually-hidden", text: `Neuron ${neuron}, digit ` }),
          document.createTextNode(String(digitOf(neuron))),
        ]),
        element("span", { class: "bar", "aria-hidden": "true" }, [fill]),
        bar.value,
        element("span", { class: "mark target-mark" }, [
          element("span", { "aria-hidden": "true", text: "T" }),
          element("span", { class: "visually-hidden", text: "target" }),
        ]),
        element("span", { class: "mark highest-mark" }, [
          element("span", { "aria-hidden": "true", text: "\u25c0" }),
          element("span", { class: "visually-hidden", text: "highest" }),
        ]),
      ]);
      view.bars.push(bar);
      list.appendChild(bar.item);
    }
    const legend = element("p", { class: "legend", text: "T: the target   \u25c0: the highest output" });
    const neuronTen = element("p", { class: "legend", text: "\u201cNeuron # 10\u201d on the terminal is the digit 0." });
    view.outputsTitle = element("h3", { id: "outputs-title", text: "Outputs" });
    return element("section", { class: "panel-outputs", "aria-labelledby": "outputs-title" }, [
      view.outputsTitle,
      list,
      legend,
      neuronTen,
    ]);
  }

  function buildCurve() {
    view.curve = element("div", { id: "learning-curve", role: "img", "aria-label": "Pass error, no pass yet" });
    view.recognised = element("p", { id: "recognised" });
    return element("section", { class: "panel-curve", "aria-labelledby": "curve-title" }, [
      element("h3", { id: "curve-title", text: "Pass error" }),
      view.curve,
      view.recognised,
    ]);
  }

  function buildEditor() {
    view.pixels = [];
    const grid = element("div", { id: "glyph-editor", class: "glyph", role: "group", "aria-label": "Your glyph, 4 by 5 pixels" });
    for (let row = 1; row <= kRows; ++row) {
      for (let column = 1; column <= kColumns; ++column) {
        const pixel = element("button", {
          type: "button",
          class: "pixel",
          tabindex: view.pixels.length === 0 ? "0" : "-1",
          "data-row": row,
          "data-column": column,
          "aria-pressed": "false",
          "aria-label": `Row ${row}, column ${column}`,
        });
        pixel.addEventListener("click", () => togglePixel(row, column));
        pixel.addEventListener("keydown", (event) => movePixelFocus(event, row, column));
        pixel.addEventListener("focus", () => makeTabStop(view.pixels, pixel));
        view.pixels.push(pixel);
        grid.appendChild(pixel);
      }
    }
    const digits = element("div", { class: "digit-buttons", role: "toolbar", "aria-label": "Load a training glyph" });
    view.digitButtons = [];
    for (let digit = 0; digit <= 9; ++digit) {
      const button = element("button", {
        type: "button",
        "data-digit": digit,
        tabindex: digit === 0 ? "0" : "-1",
        "aria-label": `Load the glyph of ${digit}`,
        text: String(digit),
      });
      button.addEventListener("click", () => loadDigit(digit));
      button.addEventListener("keydown", (event) => moveDigitFocus(event, digit));
      button.addEventListener("focus", () => makeTabStop(view.digitButtons, button));
      view.digitButtons.push(button);
      digits.appendChild(button);
    }
    view.editorMessage = element("p", { id: "editor-message", role: "status" });
    view.editor = element("section", { class: "panel-editor", "aria-labelledby": "editor-title", hidden: "" }, [
      element("h3", { id: "editor-title", text: "Try your own glyph" }),
      element("p", { class: "caption", text: "Click the pixels, or load a training glyph; the outputs above are the trained network's." }),
      grid,
      digits,
      view.editorMessage,
    ]);
    return view.editor;
  }

  function buildPanel(aside) {
    aside.setAttribute("aria-label", "The network as it learns");
    aside.append(
      element("h2", { text: "The network" }),
      buildPresented(),
      buildBars(),
      buildCurve(),
      buildEditor()
    );
  }

  function curveWidth() {
    return Math.max(view.curve.clientWidth, kCurveMinWidth);
  }

  function curveColours() {
    const style = getComputedStyle(view.curve);
    const colours = {};
    for (const [name, property] of Object.entries(kCurveColours)) {
      colours[name] = style.getPropertyValue(property).trim();
    }
    return colours;
  }

  // The error's grid lines at its powers of ten alone: a line at every
  // multiple would fill the chart with stripes.
  function decadesOnly(plot, splits) {
    return splits.map((value) => {
      const exponent = Math.log10(value);
      return Math.abs(exponent - Math.round(exponent)) < 1e-9 ? value : null;
    });
  }

  // The learning curve, from the chart library when the page has it.
  function makePlot() {
    if (typeof uPlot !== "function") return null;
    const width = curveWidth();
    const colour = curveColours();
    return new uPlot(
      {
        width,
        height: kCurveHeight,
        legend: { show: false },
        cursor: { show: false },
        scales: { x: { time: false, range: [1, kPassCount] }, y: { distr: 3 } },
        axes: [
          { label: "pass", stroke: colour.text, grid: { stroke: colour.grid }, ticks: { stroke: colour.grid } },
          {
            label: "error",
            size: 60,
            stroke: colour.text,
            grid: { stroke: colour.grid, filter: decadesOnly },
            ticks: { stroke: colour.grid, filter: decadesOnly },
          },
        ],
        series: [{}, { label: "pass error", stroke: colour.line, width: 1.5, points: { show: false } }],
      },
      [[], []],
      view.curve
    );
  }

  function drawCurve(now) {
    if (state.curveDrawn === state.passes.length) return;
    const wait = state.curveDrawnAt + kCurveInterval - now;
    const last = state.passes[state.passes.length - 1] === kPassCount;
    if (wait > 0 && !last) {
      if (!state.curveTimer) {
        state.curveTimer = setTimeout(() => {
          state.curveTimer = 0;
          requestDraw();
        }, wait);
      }
      return;
    }
    if (!view.plot) view.plot = makePlot();
    if (view.plot) view.plot.setData([state.passes.slice(), state.errors.slice()]);
    state.curveDrawn = state.passes.length;
    state.curveDrawnAt = now;
    view.curve.setAttribute("aria-label", `Pass error over ${state.curveDrawn} of ${kPassCount} passes`);
  }

  // The DOM is written only where a value has changed: the panel keeps up
  // with the run without making the browser lay out what stays the same.
  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function setAttribute(node, name, value) {
    if (node.getAttribute(name) !== value) node.setAttribute(name, value);
  }

  function drawPixels(cells, glyph) {
    cells.forEach((cell, index) => {
      const on = ((glyph >> index) & 1) === 1;
      cell.classList.toggle("on", on);
      if (cell.tagName === "BUTTON") setAttribute(cell, "aria-pressed", on ? "true" : "false");
    });
  }

  // No glyph yet: the panel at the start of a run.
  const kNothingShown = { pass: -1, character: 0, glyph: 0, target: 0, highest: 0, values: [], texts: [] };

  function drawGlyph(shown) {
    drawPixels(view.glyphCells, shown.glyph);
    const presented = shown.pass > 0;
    let caption = `Pass ${shown.pass}, the glyph of ${digitOf(shown.target)}`;
    if (!presented) caption = shown.target > 0 ? `The training glyph of ${digitOf(shown.target)}` : "Not a training glyph";
    if (shown.pass < 0) caption = "No glyph yet";
    const title = presented || shown.pass < 0 ? "Glyph presented" : "Your glyph";
    setText(view.glyphTitle, title);
    setText(view.glyphCaption, caption);
    setAttribute(view.glyph, "aria-label", `${title}: ${caption}`);
    // The editor's outputs are the network's after its last change, not a presentation's.
    setText(view.outputsTitle, presented || shown.pass < 0 ? "Outputs" : "Outputs of the trained network, after its last change");
  }

  function drawBars(shown) {
    view.bars.forEach((bar, index) => {
      const value = shown.values[index];
      const length = value > 0 ? Math.min(value, 1) : 0; // also for no value
      const isHighest = ((shown.highest >> index) & 1) === 1;
      bar.fill.style.transform = `scaleX(${length})`;
      setText(bar.value, index < shown.texts.length ? shown.texts[index] : "");
      bar.item.classList.toggle("is-target", index + 1 === shown.target);
      bar.item.classList.toggle("is-highest", isHighest);
    });
  }

  function drawEditor() {
    view.editor.hidden = !state.editorReady;
    drawPixels(view.pixels, state.editorGlyph);
    setText(view.editorMessage, state.editorMessage);
  }

  function draw(now) {
    state.frameRequested = false;
    if (!state.drawing) return;
    if (state.dirty) {
      state.dirty = false;
      drawGlyph(state.shown || kNothingShown);
      drawBars(state.shown || kNothingShown);
      setText(view.recognised, recognisedText());
      drawEditor();
    }
    drawCurve(now);
  }

  function requestDraw() {
    if (state.frameRequested || !view.bars) return;
    state.frameRequested = true;
    requestAnimationFrame(draw);
  }

  function changed() {
    state.dirty = true;
    requestDraw();
  }

  function recognisedText() {
    return state.recognised === null ? "" : `${state.recognised} of ${kGlyphCount} recognised`;
  }

  function tryEditorGlyph() {
    state.editorMessage = "";
    state.exports.tryGlyph(state.editorGlyph); // answers with feed.tried or feed.tryFailed
    changed();
  }

  function togglePixel(row, column) {
    if (!state.editorReady) return;
    state.editorGlyph ^= 1 << ((row - 1) * kColumns + column - 1);
    tryEditorGlyph();
  }

  function loadDigit(digit) {
    if (!state.editorReady) return;
    const glyph = state.exports.trainingGlyph(digit);
    if (glyph < 0) return;
    state.editorGlyph = glyph;
    tryEditorGlyph();
  }

  // A group of buttons is one tab stop (a roving tabindex): the one focused
  // last is the stop, and the arrow keys move between them.
  function makeTabStop(buttons, stop) {
    for (const button of buttons) setAttribute(button, "tabindex", button === stop ? "0" : "-1");
  }

  function moveFocus(buttons, index) {
    makeTabStop(buttons, buttons[index]);
    buttons[index].focus();
  }

  // The arrow keys move between the editor's pixels.
  function movePixelFocus(event, row, column) {
    const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    const to = Math.min(Math.max(row + move[0], 1), kRows);
    const across = Math.min(Math.max(column + move[1], 1), kColumns);
    moveFocus(view.pixels, (to - 1) * kColumns + across - 1);
  }

  // Left and right (Home and End) move along the digit buttons.
  function moveDigitFocus(event, digit) {
    const last = view.digitButtons.length - 1;
    const moves = { ArrowLeft: digit - 1, ArrowRight: digit + 1, Home: 0, End: last };
    if (!(event.key in moves)) return;
    event.preventDefault();
    moveFocus(view.digitButtons, Math.min(Math.max(moves[event.key], 0), last));
  }

  // A new colour scheme redraws the curve in its colours.
  function followColourScheme() {
    window.matchMedia("(prefers-color-scheme: light)").addEventListener("change", () => {
      if (!view.plot) return;
      view.plot.destroy();
      view.plot = null;
      state.curveDrawn = -1;
      requestDraw();
    });
  }

  // What the program calls (page_panel.cpp).
  window.digipatPanelFeed = {
    beginRun(exports) {
      state.exports = exports;
      state.shown = null;
      state.presented = null;
      state.recognised = null;
      state.passes = [];
      state.errors = [];
      state.curveDrawn = -1; // the old curve is cleared at the next frame
      state.editorReady = false;
      state.editorMessage = "";
      changed();
    },
    // The presentation whose display the terminal has just been given.
    latest(data) {
      state.shown = data;
      state.presented = data;
      changed();
    },
    passEnded(pass, error, recognised) {
      state.passes.push(pass);
      state.errors.push(error > 0 ? error : null); // the curve's scale is logarithmic
      state.recognised = recognised;
      changed();
    },
    // After a normal end: the editor is offered with the last glyph
    // presented; the bars keep the final display's outputs until the editor
    // is used.
    trained(glyph) {
      state.editorGlyph = glyph;
      state.editorMessage = "";
      state.editorReady = true;
      changed();
    },
    tried(data) {
      state.shown = data;
      changed();
    },
    // The glyph's outputs could not be computed (a run error, such as
    // "Overflow"): the bars are emptied and the message shown.
    tryFailed(message) {
      state.shown = { pass: 0, character: 0, glyph: state.editorGlyph, target: 0, highest: 0, values: [], texts: [] };
      state.editorMessage = message;
      changed();
    },
  };

  // What the page's tests use.
  window.digipatPanel = {
    curvePointCount() {
      return view.plot ? view.plot.data[0].length : 0;
    },
    recognisedText,
    outputs() {
      return state.shown ? state.shown.values.slice() : [];
    },
    // What the glyph, the bars and their texts show: pass 0 for a glyph of the
    // editor's, null when nothing is shown.
    shown() {
      if (!state.shown) return null;
      const { pass, character, glyph, target, texts } = state.shown;
      return { pass, character, glyph, target, texts: texts.slice(), title: view.outputsTitle.textContent };
    },
    editorReady() {
      return state.editorReady;
    },
    // The presentation whose display the terminal shows (even once the
    // editor's glyph is in the bars): its pass, character and output texts,
    // null before the run's first display.
    presented() {
      if (!state.presented) return null;
      const { pass, character, texts } = state.presented;
      return { pass, character, texts: texts.slice() };
    },
    // Its 651 weights as the program keeps them (a Float32Array, laid out as
    // the exports' weights), before its changes or after them; null when the
    // program no longer keeps them.
    presentedWeights(after) {
      const shown = state.presented;
      if (!shown || !state.exports) return null;
      return state.exports.weights(shown.pass, shown.character, Boolean(after));
    },
    // Whether the panel draws at all: off, it only keeps the latest data
    // (to measure what its drawing costs a run).
    setDrawing(on) {
      state.drawing = Boolean(on);
      if (state.drawing) changed();
    },
  };

  function start() {
    const aside = document.getElementById("panel");
    if (!aside) return;
    buildPanel(aside);
    followColourScheme();
    changed();
    window.addEventListener("resize", () => {
      if (view.plot) view.plot.setSize({ width: curveWidth(), height: kCurveHeight });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
