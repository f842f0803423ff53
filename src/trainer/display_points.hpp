// DisplayPoints: the progress display's steps at a presentation's three display points.
#pragma once

#include "trainer/trainer_state.hpp"

namespace digipat {

// The progress display's steps at the three display points of a presentation.
class DisplayPoints {
 public:
  virtual ~DisplayPoints() = default;
  // Display point 1 (line 1480), after the hidden layer.
  virtual void ClearForPresentation() = 0;
  // Display point 2 (lines 1780 and 1785), after output unit J's error term.
  virtual void SaveCursorRow() = 0;
  virtual void ShowNeuronLine(const TrainerState& state) = 0;
  // Display point 3 (line 1850), before any weight changes.
  virtual void ShowPassLine(const TrainerState& state) = 0;
  // After a pass's last weight change: no display step, for the observers.
  virtual void PassCompleted(const TrainerState& /*state*/) {}
};

// A display that shows nothing, for running the learning core alone.
class NoDisplay final : public DisplayPoints {
 public:
  void ClearForPresentation() override {}
  void SaveCursorRow() override {}
  void ShowNeuronLine(const TrainerState& /*state*/) override {}
  void ShowPassLine(const TrainerState& /*state*/) override {}
};

}  // namespace digipat
