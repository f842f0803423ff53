// PresentationRecord: what one presentation showed, for the views and the trace beside the display.
#pragma once

#include <array>

#include "trainer/forward_pass.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

using GlyphPixels = std::array<bool, kPixelCount>;  // row by row, four to a row

// One presentation at display point 3: its outputs, before any weight change.
struct PresentationRecord {
  int pass = 0;       // 1 to 1000
  int character = 0;  // 1 to 10
  int target = 0;     // the neuron trained towards 1 (1 to 10); 0 when none is
  GlyphPixels pixels{};
  NetworkOutputs outputs{};
  Single squared_error = 0;
  bool recognised = false;
  // The trainer's state as it stands at display point 3, the weights still
  // those the outputs were computed with: to be read during the call that
  // hands over the record (the training changes it right after), for an
  // observer that keeps the weights of a presentation it will show. Null in a
  // record made by hand.
  const TrainerState* state = nullptr;
};

// The record of the presentation that `state` holds at display point 3.
PresentationRecord RecordPresentation(const TrainerState& state);

}  // namespace digipat
