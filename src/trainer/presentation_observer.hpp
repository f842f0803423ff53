// PresentationObserver: what a run tells the views and the trace beside its display.
#pragma once

#include <cstdint>

#include "runtime/error_code.hpp"
#include "trainer/presentation_record.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

// Receives the run's seed once it is known, every presentation, at display
// point 3, the trained network when the training has ended normally, and the
// reason the run ended.
class PresentationObserver {
 public:
  virtual ~PresentationObserver() = default;
  // The seed given beforehand or typed at the prompt, before the weights are filled.
  virtual void OnSeed(std::int16_t /*seed*/) {}
  virtual void OnPresentation(const PresentationRecord& record) = 0;
  // After the last weight change of each pass.
  virtual void OnPassCompleted(const TrainerState& /*state*/) {}
  virtual void OnTrained(const TrainerState& /*trained*/) {}
  // Before the run's ending is shown: 0 after a normal end, otherwise the
  // code of the error or the interruption that ended it.
  virtual void OnEnded(ErrorCode /*reason*/) {}
};

}  // namespace digipat
