// TeachingView: the glyph, output bars, learning curve and score, in cells the display leaves free.
#include "trainer/teaching_view.hpp"

#include <charconv>

#include "console/control_codes.hpp"
#include "print/formatted_field.hpp"
#include "trainer/recognition.hpp"

namespace digipat {
namespace {

// Glyphs of the PC character set.
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalfBlock = 220;
constexpr std::uint8_t kLeftHalfBlock = 221;
constexpr std::uint8_t kLightShade = 176;
constexpr std::uint8_t kMiddleDot = 250;
constexpr std::uint8_t kRightPointer = 16;
constexpr std::uint8_t kLeftPointer = 17;
constexpr std::uint8_t kUpPointer = 30;

// The \x11 is code 17, the same glyph as kLeftPointer, which DrawBars puts beside the highest
// output.
constexpr std::string_view kLegend = "T target  \x11 highest";
constexpr std::string_view kHeldText = "Held: any key resumes";
// The longest held text, 29 characters. DrawHeldLine clears by this length, so a longer text would
// need it to follow.
constexpr std::string_view kStepHeldText = "Held: . step, any key resumes";
// Padded to the ten characters of kEditorTitle, so either title fully covers the other.
constexpr std::string_view kGlyphTitle = "Glyph     ";
constexpr std::string_view kEditorTitle = "Your glyph";
constexpr std::string_view kCurveTitle = "Pass error, passes 1 to 1000";
constexpr std::string_view kScoreText = "recognised ";
constexpr std::string_view kScoreEnd = " of 10";
constexpr auto kEditorHelp = std::to_array<std::string_view>(
    {"Arrows move, Space", "toggles, 0-9 load,", "Enter or Esc ends"});
// The labels of the curve's scale, right-aligned, every other row from the top.
constexpr auto kCurveLabels =
    std::to_array<std::string_view>({"  100", "   10", "    1", "   .1", "  .01"});

// 10^(-3 + k/4) for k = 0 to 19, the lower edges of the curve's half cells:
// decimal constants, so that every build compares with the same Singles.
constexpr std::array<Single, 20> kCurveEdges = {0.001F, 0.0017782794F, 0.0031622777F, 0.0056234133F,
                                                0.01F,  0.017782794F,  0.031622777F,  0.056234133F,
                                                0.1F,   0.17782794F,   0.31622777F,   0.56234133F,
                                                1.0F,   1.7782794F,    3.1622777F,    5.6234133F,
                                                10.0F,  17.782794F,    31.622777F,    56.234133F};

// A whole bar in half cells, the unit that BarLength returns and DrawBars splits into cells.
constexpr int kBarHalves = 2 * TeachingView::kBarCells;

}  // namespace

TeachingView::TeachingView(CellGrid& layer, ConsoleHost& console, KeyEvents* steps)
    : layer_(layer), console_(console), steps_(steps) {
  PutText(kLegendRow, kDigitColumn, kLegend);
  PutText(kTitleRow, 1, kGlyphTitle);
  PutText(kTitleRow, kCurveLabelColumn, kCurveTitle);
  for (std::size_t i = 0; i < kCurveLabels.size(); ++i) {
    // Two rows are four half cells, and four edges are a factor of ten, hence one label on every
    // other row.
    PutText(kCurveBottomRow - kCurveRows + 1 + 2 * static_cast<int>(i), kCurveLabelColumn,
            kCurveLabels[i]);
  }
  console_.ViewChanged();
}

// Counts the edges strictly below the error, giving 0 to 20. An error of 0.5 passes the eleven
// edges from 0.001 to 0.31622777, so its level is 11; one of exactly 1.0 gives 12, since an equal
// edge does not count.
int TeachingView::CurveLevel(Single pass_error) {
  int level = 0;
  for (const Single edge : kCurveEdges) level += pass_error > edge ? 1 : 0;
  return level;
}

// Rounds an output to the nearest half cell and clamps it to the bar: 0.73 gives 23.36 + 0.5 =
// 23.86, cut to 23 halves.
int TeachingView::BarLength(Single output) {
  // output * 32 + 0.5 is exact in double: a Single times a power of two.
  const double halves = static_cast<double>(output) * kBarHalves + 0.5;
  // Written as a negation so that a NaN, which fails every comparison, also gives 0 and never
  // reaches the cast to int.
  if (!(halves >= 0)) return 0;
  return halves >= kBarHalves ? kBarHalves : static_cast<int>(halves);
}

// Goes straight to the key events, whatever stepping_ says, and draws nothing, so stepping does
// not stay on after the view is gone.
TeachingView::~TeachingView() {
  if (steps_ != nullptr) steps_->SetSteps(false);
}

void TeachingView::OnSeed(std::int16_t /*seed*/) { SetSteps(true); }

// No hold outlasts the run: a step that an error cut short is no hold either.
void TeachingView::OnEnded(ErrorCode /*reason*/) {
  // Must precede the test of held_: while a hold lasts, this call redraws the held line, which the
  // lines below then blank.
  SetSteps(false);
  if (!held_) return;
  held_ = false;
  DrawHeldLine();
  console_.ViewChanged();
}

// Keeps stepping_ and the key events in step. A call that changes nothing returns early, so
// OnEnded may switch off again what the last pass already switched off.
void TeachingView::SetSteps(bool on) {
  if (steps_ == nullptr || on == stepping_) return;
  stepping_ = on;
  steps_->SetSteps(on);
  // The held text depends on stepping_, so a line already on the screen has to be redrawn.
  if (held_) {
    DrawHeldLine();
    console_.ViewChanged();
  }
}

void TeachingView::OnPresentation(const PresentationRecord& record) {
  // A step ends with this display whole; the run holds at its next line.
  if (steps_ != nullptr) steps_->EndStep();
  DrawBars(record.outputs, record.target, false);
  DrawGlyph(record.pixels);
  // The bars and the glyph change with each presentation, the curve and the score only when the
  // tally hands back a score.
  if (const std::optional<PassScore> score = tally_.Add(record)) {
    // Passes count from 1 and columns from 0, so passes 1 to kPassesPerColumn share column 0, each
    // overwriting the one before; the last of them remains visible.
    DrawCurveColumn((score->pass - 1) / kPassesPerColumn, CurveLevel(score->error));
    DrawScore(score->recognised);
    if (score->pass == kPassCount) SetSteps(false);  // no presentation follows
  }
  console_.ViewChanged();
}

// Draws the editor's state in the cells the run used for its glyph and bars, this time with the
// output values and the cursor marks.
void TeachingView::ShowEditor(const GlyphEditor& editor) {
  PutText(kTitleRow, 1, kEditorTitle);
  for (std::size_t i = 0; i < kEditorHelp.size(); ++i) {
    PutText(kHelpRow + static_cast<int>(i), 1, kEditorHelp[i]);
  }
  DrawBars(editor.Outputs(), editor.MatchingTarget(), true);
  DrawGlyph(editor.Pixels());
  DrawCursorMarks(editor.CursorRow(), editor.CursorColumn());
  console_.ViewChanged();
}

void TeachingView::OnHold(bool held) {
  // Set before drawing, because DrawHeldLine chooses its text from this field.
  held_ = held;
  DrawHeldLine();
  console_.ViewChanged();
}

void TeachingView::DrawHeldLine() {
  const std::string_view text = !held_ ? std::string_view() : stepping_ ? kStepHeldText : kHeldText;
  // Runs over the longest text's length whatever is shown, so the rest of an earlier text is
  // blanked: the 21 characters of kHeldText are followed by 8 blanks, and no hold gives 29.
  for (std::size_t i = 0; i < kStepHeldText.size(); ++i) {
    Put(kHeldRow, kDigitColumn + static_cast<int>(i),
        i < text.size() ? static_cast<std::uint8_t>(text[i]) : kBlank);
  }
}

// Changes the layer only. The drawing helpers all end here without notifying the console, so
// whoever calls them must finish with ViewChanged.
void TeachingView::Put(int row, int column, std::uint8_t code) {
  layer_.WriteCell(row, column, Cell{code, kNormalAttribute});
}

// Neither wraps nor clears beyond the text; callers that may replace a longer text blank the
// remainder themselves.
void TeachingView::PutText(int row, int column, std::string_view text) {
  for (const char c : text) Put(row, column++, static_cast<std::uint8_t>(c));
}

void TeachingView::DrawBars(const NetworkOutputs& outputs, int target, bool with_values) {
  for (int j = 1; j <= kOutputCount; ++j) {
    const int row = kFirstBarRow + j - 1;
    const Single out = outputs[static_cast<std::size_t>(j - 1)];
    // Neuron 10 appears as the digit 0, through j % 10.
    Put(row, kDigitColumn, static_cast<std::uint8_t>('0' + j % 10));
    const int length = BarLength(out);
    for (int cell = 0; cell < kBarCells; ++cell) {
      // Halves left for this cell. With length 23, cells 0 to 10 have 2 or more and are full, cell
      // 11 has 1 and is half filled, and cell 12 has -1 and is shaded.
      const int halves = length - 2 * cell;
      const std::uint8_t code = halves >= 2   ? kFullBlock
                                : halves == 1 ? kLeftHalfBlock
                                              : kLightShade;
      Put(row, kBarColumn + cell, code);
    }
    // A target of 0 matches no neuron, so every row gets a blank and an old mark disappears.
    Put(row, kTargetMarkColumn, j == target ? 'T' : kBlank);
    // IsHighest accepts ties, so several rows can carry the pointer at once.
    Put(row, kHighestMarkColumn, IsHighest(outputs, j) ? kLeftPointer : kBlank);
    if (!with_values) continue;
    const FieldText value = FormatField(out, ValueKind::kSingle, kFourPlaceField);
    PutText(row, kValueColumn, value.View());
    // Columns count from 1, so the last one is included. Blanking up to the edge removes what a
    // longer earlier value left.
    for (int column = kValueColumn + static_cast<int>(value.Size()); column <= kScreenSize.columns;
         ++column) {
      Put(row, column, kBlank);
    }
  }
}

void TeachingView::DrawGlyph(const GlyphPixels& pixels) {
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int k = 0; k < kGlyphColumns; ++k) {
      // Pixels are stored row by row from index 0, and each one fills two neighbouring cells.
      const int pixel = r * kGlyphColumns + k;
      const bool on = pixels[static_cast<std::size_t>(pixel)];
      const std::uint8_t code = on ? kFullBlock : kLightShade;
      Put(kGlyphRow + r, kGlyphColumn + 2 * k, code);
      Put(kGlyphRow + r, kGlyphColumn + 2 * k + 1, code);
    }
  }
}

// Takes a row and column counted from 1, unlike the pixel indices. Each position is rewritten,
// marked or blank, so the marks of the previous cursor place vanish.
void TeachingView::DrawCursorMarks(int row, int column) {
  for (int r = 1; r <= kGlyphRows; ++r) {
    Put(kGlyphRow + r - 1, 1, r == row ? kRightPointer : kBlank);
  }
  for (int k = 1; k <= kGlyphColumns; ++k) {
    const std::uint8_t code = k == column ? kUpPointer : kBlank;
    Put(kGlyphRow + kGlyphRows, kGlyphColumn + 2 * (k - 1), code);
    Put(kGlyphRow + kGlyphRows, kGlyphColumn + 2 * (k - 1) + 1, code);
  }
}

// Redraws the whole column, so a lower level leaves nothing of a higher one. Level 11 has its top
// in cell (11 - 1) / 2 = 5: cells 0 to 4 are shaded, cell 5 is a lower half block because 11 is
// odd, and those above are blank.
void TeachingView::DrawCurveColumn(int column, int level) {
  const int screen_column = kCurveColumn + column;
  const int top = level == 0 ? -1 : (level - 1) / 2;  // the cell holding the curve's top
  for (int cell = 0; cell < kCurveRows; ++cell) {
    std::uint8_t code = kBlank;
    if (cell < top) code = kLightShade;
    if (cell == top) code = level % 2 == 1 ? kLowerHalfBlock : kFullBlock;
    // At level 0 top is -1, so neither test above matches; the dot shows that the pass was drawn
    // although its error lies below the scale.
    if (level == 0 && cell == 0) code = kMiddleDot;
    Put(kCurveBottomRow - cell, screen_column, code);
  }
}

void TeachingView::DrawScore(int recognised) {
  std::array<char, 4> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), recognised);
  PutText(kScoreRow, 1, kScoreText);
  int column = 1 + static_cast<int>(kScoreText.size());
  // to_chars writes no terminating zero, so the text's length comes from the end pointer.
  if (error == std::errc()) {
    PutText(kScoreRow, column,
            std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    column += static_cast<int>(end - digits.data());
  }
  PutText(kScoreRow, column, kScoreEnd);
  // A count below 10 makes the text one character shorter than "recognised 10 of 10", and this
  // blank removes the final 0 left from it.
  if (recognised < kGlyphCount) Put(kScoreRow, column + static_cast<int>(kScoreEnd.size()), kBlank);
}

}  // namespace digipat
