// ProgressDisplay: the neuron lines and the pass line at the display points.
#pragma once

#include <array>

#include "console/screen.hpp"
#include "print/print_statement.hpp"
#include "print/print_target.hpp"
#include "trainer/display_points.hpp"

namespace digipat {

// The screen of one presentation: ten neuron lines, an empty row and the pass
// line, written through print statements.
class ProgressDisplay final : public DisplayPoints {
 public:
  static constexpr std::int16_t kTargetColumn = 30;

  ProgressDisplay(Screen& screen, PrintTarget& output);

  // The free-format item texts of whole numbers from 0 to kLast that recur on
  // every screen, made once by the print model (FreeItemText).
  template <int kLast>
  class RecurringNumbers {
   public:
    RecurringNumbers();
    // A number item printed as its text, which is the same: PrintItem writes
    // a number item outside formatted mode through the fit test as exactly
    // its FreeItemText. Any other value stays the number item.
    PrintValue Item(Single value, bool formatted) const;

   private:
    std::array<NumberItemText, kLast + 1> texts_;
  };

  void ClearForPresentation() override;
  void SaveCursorRow() override;
  void ShowNeuronLine(const TrainerState& state) override;
  void ShowPassLine(const TrainerState& state) override;

 private:
  Screen& screen_;
  PrintStatement print_;
  RecurringNumbers<kOutputCount> neuron_numbers_;
  RecurringNumbers<1> targets_;
  // The row of the current neuron line, from its saving to the cursor move.
  Single SavedRow = 0;
};

}  // namespace digipat
