// GlyphEditor: a 4 x 5 glyph of the user's own, tried on the trained network.
#pragma once

#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "trainer/forward_pass.hpp"
#include "trainer/presentation_record.hpp"

namespace digipat {

constexpr int kGlyphColumns = 4;
constexpr int kGlyphRows = 5;

// The glyph being edited and the place of its cursor (row 1 to 5, column 1
// to 4). The arrow keys move the cursor (it stops at the edges), Space
// toggles the pixel under it, a digit key loads the training glyph of that
// digit, and Enter or Esc leaves.
class GlyphEditor {
 public:
  enum class Outcome : std::uint8_t { kNone, kMoved, kChanged, kLeave };

  GlyphEditor(const TrainerState& trained, const GlyphPixels& start);

  Outcome Apply(Key key);

  const GlyphPixels& Pixels() const { return pixels_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  // One forward pass with the trained weights over the glyph as it stands.
  NetworkOutputs Outputs() const;
  // The target neuron of the training glyph that the glyph equals, else 0.
  int MatchingTarget() const;

 private:
  bool LoadDigit(std::uint8_t digit);

  const TrainerState& trained_;
  GlyphPixels pixels_;
  int row_ = 1;
  int column_ = 1;
};

// What the editor shows after each change.
class GlyphEditorView {
 public:
  virtual ~GlyphEditorView() = default;
  virtual void ShowEditor(const GlyphEditor& editor) = 0;
};

// How the editor was left: by its own keys or the keyboard's end, by a break
// (Ctrl+C or SIGINT), or by a stop from outside (a terminal gone).
enum class EditorEnd : std::uint8_t { kLeft, kBreak, kStopped };

// Offers the editor until Enter or Esc, the keyboard's end, a break or a
// stop; shows it after every key that changes it.
EditorEnd RunGlyphEditor(ConsoleHost& host, KeyEvents& events, GlyphEditor& editor,
                         GlyphEditorView& view);

}  // namespace digipat
