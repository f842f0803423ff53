// PagePanel: the page's panel beside the terminal, fed by every presentation.
#pragma once

#include <memory>

#include "trainer/pass_tally.hpp"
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

 private:
  // The page's exported functions reach the panel of the run through it.
  friend struct PanelExports;

  // The latest presentation to panel.js, which asks for it when it draws.
  void SendLatest();
  // One forward pass of the trained network over a glyph (bit m - 1 for
  // pixel m), its outputs to panel.js; a run error is shown, not raised.
  void TryGlyph(unsigned bits) const;
  // The pixels of the training glyph of a digit, -1 before the network is
  // trained or for a digit no glyph has.
  int TrainingGlyph(int digit) const;

  PresentationRecord latest_;
  bool latest_announced_ = false;  // panel.js has been told of a presentation it has not yet taken
  PassTally tally_;
  std::unique_ptr<const TrainerState> trained_;
};

}  // namespace digipat
