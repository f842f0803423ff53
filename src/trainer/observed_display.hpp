// ObservedDisplay: the progress display, followed at display point 3 by the presentation observers.
#pragma once

#include <span>

#include "trainer/display_points.hpp"
#include "trainer/presentation_observer.hpp"

namespace digipat {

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
  void PassCompleted(const TrainerState& state) override;

 private:
  DisplayPoints& display_;
  std::span<PresentationObserver* const> observers_;
};

}  // namespace digipat
