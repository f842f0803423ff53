// ProgressDisplay: the neuron lines and the pass line at the display points.
#include "trainer/progress_display.hpp"

namespace digipat {
namespace {

constexpr std::string_view kNeuronLabel = "Neuron # ";
constexpr std::string_view kActivationLabel = " actual = ";
constexpr std::string_view kActivationPattern = ".####";
constexpr std::string_view kTargetLabel = "target = ";
constexpr std::string_view kPassLabel = "Pass number ";
constexpr std::string_view kGlyphLabel = "Character number ";

}  // namespace

// Formats the texts for 0 to kLast once, at construction, so that Item later only picks one by
// index. texts_ has kLast + 1 entries because both ends count.
template <int kLast>
ProgressDisplay::RecurringNumbers<kLast>::RecurringNumbers() {
  for (int n = 0; n <= kLast; ++n) {
    texts_[static_cast<std::size_t>(n)] = FreeItemText(PrintValue::Single(static_cast<Single>(n)));
  }
}

template <int kLast>
PrintValue ProgressDisplay::RecurringNumbers<kLast>::Item(Single value, bool formatted) const {
  // The test is negated so that a NaN also stays a number item. It must come before the conversion
  // to int, which is undefined for values outside the int range, and it keeps the index inside
  // texts_.
  if (formatted || !(value >= 0 && value <= kLast)) return PrintValue::Single(value);
  const auto whole = static_cast<int>(value);
  // Fractions are truncated by the conversion and so fail this comparison: 0.5 becomes 0, differs,
  // and is printed as a number.
  if (static_cast<Single>(whole) != value) return PrintValue::Single(value);
  return PrintValue::Text(texts_[static_cast<std::size_t>(whole)].View());
}

ProgressDisplay::ProgressDisplay(Screen& screen, PrintTarget& output)
    : screen_(screen), print_(output) {}

void ProgressDisplay::ClearForPresentation() { screen_.ClearScreen(); }

void ProgressDisplay::SaveCursorRow() { SavedRow = StoreSingle(screen_.CursorRow()); }

// SaveCursorRow must have run for this line first, since the cursor move below goes back to
// SavedRow; otherwise the target would land on the row of an earlier neuron.
void ProgressDisplay::ShowNeuronLine(const TrainerState& state) {
  print_.PrintItem(PrintValue::Text(kNeuronLabel), PrintSeparator::kSemicolon);
  print_.PrintItem(neuron_numbers_.Item(state.J, print_.IsFormatted()), PrintSeparator::kSemicolon);
  print_.PrintItem(PrintValue::Text(kActivationLabel), PrintSeparator::kSemicolon);
  // The pattern starts only after the neuron number has been printed, so it shapes the activation
  // and not the number.
  print_.BeginFormattedPrint(kActivationPattern);
  print_.PrintItem(PrintValue::Single(state.OutputOut(state.J)), PrintSeparator::kSemicolon);
  print_.EndPrintStatement();

  screen_.MoveCursor(SingleToInt16(SavedRow), kTargetColumn);

  print_.PrintItem(PrintValue::Text(kTargetLabel), PrintSeparator::kSemicolon);
  const Single target = state.Targets(state.CharacterNumber, state.J);
  // The line end completes the row, so the next neuron line starts below it.
  print_.PrintItem(targets_.Item(target, print_.IsFormatted()), PrintSeparator::kLineEnd);
}

void ProgressDisplay::ShowPassLine(const TrainerState& state) {
  print_.PrintItem(PrintValue::Text(""), PrintSeparator::kLineEnd);

  print_.PrintItem(PrintValue::Text(kPassLabel), PrintSeparator::kSemicolon);
  print_.PrintItem(PrintValue::Single(state.PassNumber), PrintSeparator::kComma);
  print_.PrintItem(PrintValue::Text(kGlyphLabel), PrintSeparator::kSemicolon);
  print_.PrintItem(PrintValue::Single(state.CharacterNumber), PrintSeparator::kLineEnd);
}

}  // namespace digipat
