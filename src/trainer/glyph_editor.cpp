// GlyphEditor: a 4 x 5 glyph of the user's own, tried on the trained network.
#include "trainer/glyph_editor.hpp"

#include <algorithm>

#include "console/control_codes.hpp"
#include "trainer/recognition.hpp"

namespace digipat {

// Lets a user draw a 4 by 5 glyph and try it on the trained network. RunGlyphEditor reads a key,
// hands it to Apply, and has the view redraw when the outcome reports a move or a change; Outputs
// and MatchingTarget then answer for the glyph as it stands. The trained state is held by
// reference and only read, so it must outlive the editor, while the pixels are the editor's own
// copy.
GlyphEditor::GlyphEditor(const TrainerState& trained, const GlyphPixels& start)
    : trained_(trained), pixels_(start) {}

GlyphEditor::Outcome GlyphEditor::Apply(Key key) {
  if (key.kind == Key::Kind::kEndOfInput) return Outcome::kLeave;
  if (key.kind == Key::Kind::kNamed) {
    const int row = row_;
    const int column = column_;
    if (key.named == NamedKey::kUp) row_ = std::max(row_ - 1, 1);
    if (key.named == NamedKey::kDown) row_ = std::min(row_ + 1, kGlyphRows);
    if (key.named == NamedKey::kLeft) column_ = std::max(column_ - 1, 1);
    if (key.named == NamedKey::kRight) column_ = std::min(column_ + 1, kGlyphColumns);
    // At an edge the clamp leaves the position as it was, so the key gives kNone and the caller
    // skips the redraw.
    return row != row_ || column != column_ ? Outcome::kMoved : Outcome::kNone;
  }
  if (key.kind != Key::Kind::kCharacter) return Outcome::kNone;
  if (key.code == kCarriageReturn || key.code == kLineFeed || key.code == kEscape) {
    return Outcome::kLeave;
  }
  if (key.code == kBlank) {
    // The cursor counts from 1 and the pixels from 0, row by row: row 2, column 3 gives (2 - 1) *
    // 4 + 3 - 1 = 6.
    const auto index = static_cast<std::size_t>((row_ - 1) * kGlyphColumns + column_ - 1);
    pixels_[index] = !pixels_[index];
    return Outcome::kChanged;
  }
  // A digit that no label starts with falls through to kNone and leaves the glyph alone.
  if (key.code >= '0' && key.code <= '9' && LoadDigit(key.code)) return Outcome::kChanged;
  return Outcome::kNone;
}

bool GlyphEditor::LoadDigit(std::uint8_t digit) {
  for (int c = 1; c <= kGlyphCount; ++c) {
    const std::string& label = trained_.Labels[static_cast<std::size_t>(c)];
    // The empty test comes first because front() on an empty string is undefined.
    if (label.empty() || static_cast<std::uint8_t>(label.front()) != digit) continue;
    for (int m = 1; m <= kPixelCount; ++m) {
      pixels_[static_cast<std::size_t>(m - 1)] = trained_.Patterns.Get(c, m) != 0;
    }
    return true;
  }
  return false;
}

NetworkOutputs GlyphEditor::Outputs() const {
  GlyphInputs inputs{};
  for (std::size_t m = 0; m < pixels_.size(); ++m) inputs[m] = pixels_[m] ? 1.0F : 0.0F;
  inputs[kInputCount - 1] = 1;  // the bias input
  return ForwardPass(trained_, inputs);
}

int GlyphEditor::MatchingTarget() const {
  for (int c = 1; c <= kGlyphCount; ++c) {
    bool same = true;
    for (int m = 1; m <= kPixelCount; ++m) {
      same = same && (trained_.Patterns.Get(c, m) != 0) == pixels_[static_cast<std::size_t>(m - 1)];
    }
    if (!same) continue;
    NetworkOutputs targets{};
    for (int j = 1; j <= kOutputCount; ++j) {
      targets[static_cast<std::size_t>(j - 1)] = trained_.Targets.Get(c, j);
    }
    return TargetNeuron(targets);
  }
  // Neurons count from 1, so 0 can stand for no match.
  return 0;
}

EditorEnd RunGlyphEditor(ConsoleHost& host, KeyEvents& events, GlyphEditor& editor,
                         GlyphEditorView& view) {
  view.ShowEditor(editor);
  for (;;) {
    host.Flush();
    const Key key = host.ReadKey();
    if (key.kind == Key::Kind::kWake) {
      // A stop outweighs a break that comes with it.
      if (events.Stopping())
        return events.StopReason() != 0 ? EditorEnd::kStopped : EditorEnd::kBreak;
      events.DiscardPending();  // a pause key means nothing here
      continue;
    }
    const GlyphEditor::Outcome outcome = editor.Apply(key);
    if (outcome == GlyphEditor::Outcome::kLeave) return EditorEnd::kLeft;
    if (outcome != GlyphEditor::Outcome::kNone) view.ShowEditor(editor);
  }
}

}  // namespace digipat
