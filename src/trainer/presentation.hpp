// PresentationRecord: what one presentation showed, for the views and the trace beside the display.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "runtime/error_code.hpp"
#include "trainer/forward_pass.hpp"
#include "trainer/trainer.hpp"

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
};

// The squared error of a presentation: E = (T(J) - O(J)) * (T(J) - O(J)) + E
// for J = 1 to 10 from E = 0, each step evaluated in extended precision and
// stored as a Single, as a statement of the trainer would be.
Single SquaredError(const NetworkOutputs& outputs, const NetworkOutputs& targets);

// The pass error: the same kind of sum over the presentations' squared
// errors, `error` added to the sum so far.
Single AddToPassError(Single pass_error, Single error);

// Whether neuron j (1 to 10) has the highest output, ties included.
bool IsHighest(const NetworkOutputs& outputs, int j);

// Whether `target` (1 to 10) alone has the highest output: a tie with another
// neuron is no recognition.
bool IsRecognised(const NetworkOutputs& outputs, int target);

// The first neuron whose target is 1, 0 when none is.
int TargetNeuron(const NetworkOutputs& targets);

PresentationRecord RecordPresentation(const TrainerState& state);

// Receives the run's seed once it is known, every presentation, at display
// point 3, the trained network when the training has ended normally, and the
// reason the run ended.
class PresentationObserver {
 public:
  virtual ~PresentationObserver() = default;
  // The seed given beforehand or typed at the prompt, before the weights are filled.
  virtual void OnSeed(std::int16_t /*seed*/) {}
  virtual void OnPresentation(const PresentationRecord& record) = 0;
  virtual void OnTrained(const TrainerState& /*trained*/) {}
  // Before the run's ending is shown: 0 after a normal end, otherwise the
  // code of the error or the interruption that ended it.
  virtual void OnEnded(ErrorCode /*reason*/) {}
};

// The progress display, followed at display point 3 by the observers: the
// display's own steps are exactly those of `display`.
class ObservedDisplay final : public DisplayPoints {
 public:
  ObservedDisplay(DisplayPoints& display, std::span<PresentationObserver* const> observers)
      : display_(display), observers_(observers) {}

  void ClearForPresentation() override { display_.ClearForPresentation(); }
  void SaveCursorRow() override { display_.SaveCursorRow(); }
  void ShowNeuronLine(const TrainerState& state) override { display_.ShowNeuronLine(state); }
  void ShowPassLine(const TrainerState& state) override;

 private:
  DisplayPoints& display_;
  std::span<PresentationObserver* const> observers_;
};

}  // namespace digipat
