// TeachingView: the glyph, output bars, learning curve and score, in cells the display leaves free.
#pragma once

#include <array>
#include <string_view>

#include "console/cell_grid.hpp"
#include "runtime/key_events.hpp"
#include "trainer/glyph_editor.hpp"
#include "trainer/pass_tally.hpp"
#include "trainer/presentation_observer.hpp"

namespace digipat {

// Drawn into a layer of its own that the console shows in the cells the
// program leaves free (blanked, and not written since). It uses only cells
// that the progress display never writes: columns 52 to 80 of rows 1 to 12
// (beside the neuron lines) and rows 14 to 24 (the glyph, the score and the
// learning curve); row 13, where the cursor waits, and row 25, the key line,
// stay free.
//
//   rows 1-10, col 52: the neuron's digit (0 for neuron 10); cols 54-69: its
//   output as a bar of 16 cells in half-cell steps; col 71: "T" for the
//   target; col 72: a left-pointing triangle for the highest output (every
//   one on a tie); cols 74-80: in the editor, the output as the display
//   shows it.
//   row 11, cols 52-80: while a pause holds the run, "Held: any key resumes",
//   or "Held: . step, any key resumes" while the view takes steps.
//   row 12, cols 52-70: the legend of the marks.
//   row 14, cols 1-10: the glyph's title ("Your glyph" in the editor).
//   rows 15-19, cols 3-10: the glyph presented or edited, two cells a pixel;
//   in the editor, its cursor's row marked in col 1 and its column in row 20.
//   row 21, cols 1-19: "recognised N of 10" for the last complete pass.
//   rows 22-24, cols 1-18: in the editor, its keys.
//   row 14, cols 20-47: the curve's title; cols 20-24 of rows 15, 17, 19, 21
//   and 23: its scale, 100 down to .01.
//   rows 15-24, cols 26-75: the curve, the pass error (the presentations'
//   squared errors summed) of every pass so far on a log scale from 0.001 to
//   100, one column for 20 passes, in block and shade glyphs.
//
// Each update writes only the cells that change, and tells the console.
//
// With the run's key events, the view takes the step key from the seed to
// the last presentation: each presentation it shows ends a step.
class TeachingView final : public PresentationObserver,
                           public GlyphEditorView,
                           public HoldObserver {
 public:
  static constexpr int kFirstBarRow = 1;
  static constexpr int kDigitColumn = 52;
  static constexpr int kBarColumn = 54;
  static constexpr int kBarCells = 16;
  static constexpr int kTargetMarkColumn = 71;
  static constexpr int kHighestMarkColumn = 72;
  static constexpr int kValueColumn = 74;
  static constexpr int kHeldRow = 11;
  static constexpr int kLegendRow = 12;
  static constexpr int kTitleRow = 14;
  static constexpr int kGlyphRow = 15;
  static constexpr int kGlyphColumn = 3;
  static constexpr int kScoreRow = 21;
  static constexpr int kHelpRow = 22;
  static constexpr int kCurveLabelColumn = 20;
  static constexpr int kCurveColumn = 26;
  static constexpr int kCurveColumns = 50;
  static constexpr int kCurveBottomRow = 24;
  static constexpr int kCurveRows = 10;
  static constexpr int kPassesPerColumn = kPassCount / kCurveColumns;

  // Draws the legend and the titles. `console` is told of every update.
  // `steps`: the key events whose steps the view takes; null: none.
  TeachingView(CellGrid& layer, ConsoleHost& console, KeyEvents* steps = nullptr);
  ~TeachingView() override;
  TeachingView(const TeachingView&) = delete;
  TeachingView& operator=(const TeachingView&) = delete;

  void OnSeed(std::int16_t seed) override;
  void OnPresentation(const PresentationRecord& record) override;
  void OnEnded(ErrorCode reason) override;
  void ShowEditor(const GlyphEditor& editor) override;
  // The held line while a pause holds the run; blanks again when it goes on.
  void OnHold(bool held) override;

  // The curve's height of a pass error, in half cells: 0 (at most 0.001) to 20.
  static int CurveLevel(Single pass_error);
  // The bar's length of an output, in half cells: 0 to 32, to the nearest.
  static int BarLength(Single output);

 private:
  void Put(int row, int column, std::uint8_t code);
  void PutText(int row, int column, std::string_view text);
  void DrawBars(const NetworkOutputs& outputs, int target, bool with_values);
  void DrawGlyph(const GlyphPixels& pixels);
  void DrawCursorMarks(int row, int column);
  void DrawCurveColumn(int column, int level);
  void DrawScore(int recognised);
  void DrawHeldLine();
  void SetSteps(bool on);

  CellGrid& layer_;
  ConsoleHost& console_;
  KeyEvents* steps_;
  PassTally tally_;
  bool held_ = false;
  bool stepping_ = false;  // the step key steps
};

}  // namespace digipat
