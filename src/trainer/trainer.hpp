// Trainer: FillWeights, LoadTrainingSet and TrainNetwork.
#pragma once

#include <cstdint>

#include "random/random_generator.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/display_points.hpp"
#include "trainer/program_lines.hpp"
#include "trainer/trainer_state.hpp"
#include "trainer/training_set.hpp"

namespace digipat {

// The clear of display point 1, which begins each presentation's display.
inline constexpr ProgramLine kPresentationClearLine = 1480;

// The trainer's statements, each line beginning with the line hook for its
// number, a ProgramLine. Every formula is evaluated in the written order in
// extended precision and rounded once when stored.
class Trainer {
 public:
  Trainer(TrainerState& state, RandomGenerator& generator, LineHook& hook)
      : state_(state), generator_(generator), hook_(hook) {}

  // Lines 400 to 540: all 651 weights from NextRandom, in their fixed order.
  void FillWeights();
  // Lines 700 to 790: the ten glyphs from the data text.
  void LoadTrainingSet(DataReader& reader);
  // Lines 900 to 3700: 1000 passes over the ten glyphs.
  void TrainNetwork(DisplayPoints& display);

 private:
  void LoadGlyph(ProgramLineStart line, DataReader& reader);
  void ApplyLabelRule(ProgramLineStart line);

  TrainerState& state_;
  RandomGenerator& generator_;
  LineHook& hook_;
};

}  // namespace digipat
