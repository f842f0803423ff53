// PagePanel: the page's panel beside the terminal, fed by every presentation.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "trainer/pass_tally.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

// Hands the panel (its glyph, output bars, learning curve and score) what
// the page's terminal shows: the data of a frame go with the frame, so that
// the panel never runs ahead of the terminal. Keeps the trained network
// after a normal end, so that the panel's glyph editor can try it between runs.
class PagePanel final : public PresentationObserver {
 public:
  // A new run begins: the panel forgets the last one and its network, and
  // is cleared.
  void BeginRun();
  void OnPresentation(const PresentationRecord& record) override;
  void OnTrained(const TrainerState& trained) override;
  // A frame of the terminal is about to be written: the presentation whose
  // display the screen holds, and the passes it completes, go with it.
  void FrameDrawn();

 private:
  // The page's exported functions reach the panel of the run through it.
  friend struct PanelExports;

  // One forward pass of the trained network over a glyph (bit m - 1 for
  // pixel m), its outputs to panel.js; raises "Overflow" where the forward
  // pass does (the exported function shows it in the panel).
  void TryGlyph(unsigned bits) const;
  // The pixels of the training glyph of a digit, -1 before the network is
  // trained or for a digit no glyph has.
  int TrainingGlyph(int digit) const;

  PresentationRecord latest_;  // the last presentation whose display is whole
  bool latest_sent_ = true;    // with a frame already
  PassTally tally_;
  std::array<PassScore, kPassCount> passes_{};  // each pass's score, for the curve
  std::size_t pass_count_ = 0;
  std::size_t passes_sent_ = 0;
  std::unique_ptr<const TrainerState> trained_;
};

}  // namespace digipat
