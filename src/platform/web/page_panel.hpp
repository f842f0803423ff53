// PagePanel: the page's panel beside the terminal, fed by every presentation.
#pragma once

#include "trainer/presentation.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

// Hands each presentation to the page's panel (its glyph, output bars,
// learning curve and score), and keeps the trained network after a normal
// end, so that the panel's glyph editor can try it between runs.
class PagePanel final : public PresentationObserver {
 public:
  // A new run begins: the panel forgets the last one and its network.
  void BeginRun();
  void OnPresentation(const PresentationRecord& record) override;
  void OnTrained(const TrainerState& trained) override;
};

}  // namespace digipat
