// ProgressDisplay: the neuron lines and the pass line at the display points.
#pragma once

#include "console/console_host.hpp"
#include "console/screen.hpp"
#include "print/print_statement.hpp"
#include "trainer/trainer.hpp"

namespace digipat {

// The screen of one presentation: ten neuron lines, an empty row and the pass
// line, written through print statements.
class ProgressDisplay final : public DisplayPoints {
 public:
  static constexpr std::int16_t kTargetColumn = 30;

  ProgressDisplay(Screen& screen, PrintTarget& output);

  void ClearForPresentation() override;
  void SaveCursorRow() override;
  void ShowNeuronLine(const TrainerState& state) override;
  void ShowPassLine(const TrainerState& state) override;

 private:
  Screen& screen_;
  PrintStatement print_;
  // The row of the current neuron line, from its saving to the cursor move.
  Single SavedRow = 0;
};

}  // namespace digipat
