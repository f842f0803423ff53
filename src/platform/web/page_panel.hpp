// PagePanel: the page's panel beside the terminal, fed by every presentation.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "trainer/pass_tally.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer/presentation_replay.hpp"
#include "trainer/presentation_snapshot.hpp"
#include "trainer/trainer_state.hpp"
#include "trainer/unit_detail.hpp"

namespace digipat {

// Hands the panel (its glyph, output bars, learning curve and score) what
// the page's terminal shows: the data of a frame go with the frame, so that
// the panel never runs ahead of the terminal. Keeps the trained network
// after a normal end, so that the panel's glyph editor can try it between runs.
//
// Keeps the weights that the shown presentations computed with, for the
// panel to ask for: each presentation's are copied at its display point 3
// (before its changes), the only moment they stand in the trainer, into the
// place of the one the next frame will show; a frame keeps them with the few
// frames before it, since panel.js takes a frame's data once the terminal has
// taken its bytes, which may be after a later frame. What a presentation
// changed, and the detail of a unit, are computed from them again when asked
// for, in the trainer's own arithmetic.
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
  // The weights of a presentation kept for a frame that showed it, before
  // its changes or after them; null for any other presentation, or where a
  // change fails with "Overflow".
  const Single* ShownWeights(int pass, int character, bool after);
  // The detail of a unit of such a presentation as a JSON text (UnitDetailJson),
  // {"error":"Overflow"} where the presentation raises it; null for any other
  // presentation or unit. The text stays until the next call.
  const char* ShownUnitDetail(int pass, int character, UnitLayer layer, int unit);
  const PresentationSnapshot* Shown(int pass, int character) const;
  // The replay of a kept presentation, computed once.
  const PresentationReplay& ReplayOf(const PresentationSnapshot& snapshot);

  PresentationRecord latest_;  // the last presentation whose display is whole
  bool latest_sent_ = true;    // with a frame already
  PassTally tally_;
  std::array<PassScore, kPassCount> passes_{};  // each pass's score, for the curve
  std::size_t pass_count_ = 0;
  std::size_t passes_sent_ = 0;
  std::unique_ptr<const TrainerState> trained_;
  // The weights of the presentations of the last frames, and in slot next_
  // those of latest_ until a frame shows it.
  static constexpr std::size_t kKeptPresentations = 5;
  std::array<PresentationSnapshot, kKeptPresentations> kept_{};
  std::size_t next_ = 0;
  NetworkWeights weights_before_;  // of the presentation last asked for
  PresentationReplay replay_;
  int replay_pass_ = 0;  // of the presentation replay_ holds; 0: none
  int replay_character_ = 0;
  std::string detail_text_;
};

}  // namespace digipat
