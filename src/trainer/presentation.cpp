// PresentationRecord: what one presentation showed, for the views and the trace beside the display.
#include "trainer/presentation.hpp"

#include <algorithm>

namespace digipat {

// Scores a presentation and hands the result to the observers. ShowPassLine lets the wrapped
// display draw first; then RecordPresentation copies outputs, pixels and targets out of the
// trainer's state, and TargetNeuron, SquaredError and IsRecognised derive the rest from those
// copies. Neurons count from 1 and the arrays from 0, hence the shifts by one.
Single SquaredError(const NetworkOutputs& outputs, const NetworkOutputs& targets) {
  Single error = 0;
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    const Extended difference = Extended{targets[j]} - Extended{outputs[j]};
    error = StoreSingle(difference * difference + error);
  }
  return error;
}

Single AddToPassError(Single pass_error, Single error) {
  return StoreSingle(Extended{error} + pass_error);
}

bool IsHighest(const NetworkOutputs& outputs, int j) {
  const Single out = outputs[static_cast<std::size_t>(j - 1)];
  // Equal outputs pass: with two neurons at 0.9 and the rest lower, both are highest here, while
  // IsRecognised accepts neither.
  return std::all_of(outputs.begin(), outputs.end(),
                     [out](Single other) { return !(other > out); });
}

bool IsRecognised(const NetworkOutputs& outputs, int target) {
  // TargetNeuron gives 0 when no target is 1; without this test the unsigned index below would
  // wrap round to a huge value.
  if (target < 1 || target > kOutputCount) return false;
  const auto index = static_cast<std::size_t>(target - 1);
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    if (j != index && !(outputs[j] < outputs[index])) return false;
  }
  return true;
}

int TargetNeuron(const NetworkOutputs& targets) {
  for (std::size_t j = 0; j < targets.size(); ++j) {
    if (targets[j] == 1) return static_cast<int>(j) + 1;
  }
  return 0;
}

PresentationRecord RecordPresentation(const TrainerState& state) {
  PresentationRecord record;
  record.pass = static_cast<int>(state.PassNumber);
  record.character = static_cast<int>(state.CharacterNumber);
  NetworkOutputs targets{};
  for (int j = 1; j <= kOutputCount; ++j) {
    const auto index = static_cast<std::size_t>(j - 1);
    record.outputs[index] = state.OutputOut.Get(j);
    targets[index] = state.Targets.Get(record.character, j);
  }
  for (int m = 1; m <= kPixelCount; ++m) {
    record.pixels[static_cast<std::size_t>(m - 1)] = state.Patterns.Get(record.character, m) != 0;
  }
  record.target = TargetNeuron(targets);
  record.squared_error = SquaredError(record.outputs, targets);
  record.recognised = IsRecognised(record.outputs, record.target);
  return record;
}

void ObservedDisplay::ShowPassLine(const TrainerState& state) {
  display_.ShowPassLine(state);
  const PresentationRecord record = RecordPresentation(state);
  // The observers share one record and are called in span order; one that throws keeps the later
  // ones from seeing it.
  for (PresentationObserver* observer : observers_) observer->OnPresentation(record);
}

}  // namespace digipat
