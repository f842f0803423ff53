// PresentationRecord: what one presentation showed, for the views and the trace beside the display.
#include "trainer/presentation_record.hpp"

#include "trainer/recognition.hpp"
#include "trainer/squared_error.hpp"

namespace digipat {

// Condenses the trainer's state into one record: the outputs, targets and pixels of the current
// character are copied from arrays counted from 1 into arrays counted from 0, and the target
// neuron, squared error and recognition are then derived from those copies.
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
  // IsRecognised below takes this target, so it has to be set first.
  record.target = TargetNeuron(targets);
  record.squared_error = SquaredError(record.outputs, targets);
  record.recognised = IsRecognised(record.outputs, record.target);
  record.state = &state;
  return record;
}

}  // namespace digipat
