// ObservedDisplay: the progress display, followed at display point 3 by the presentation observers.
#include "trainer/observed_display.hpp"

namespace digipat {

void ObservedDisplay::ShowPassLine(const TrainerState& state) {
  display_.ShowPassLine(state);
  const PresentationRecord record = RecordPresentation(state);
  for (PresentationObserver* observer : observers_) observer->OnPresentation(record);
}

void ObservedDisplay::PassCompleted(const TrainerState& state) {
  display_.PassCompleted(state);
  for (PresentationObserver* observer : observers_) observer->OnPassCompleted(state);
}

}  // namespace digipat
