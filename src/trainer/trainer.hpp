// Trainer: FillWeights, LoadTrainingSet, TrainNetwork and the display points.
#pragma once

#include <cstdint>

#include "random/random_generator.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/program_lines.hpp"
#include "trainer/trainer_state.hpp"
#include "trainer/training_set.hpp"

namespace digipat {

// The clear of display point 1, which begins each presentation's display.
inline constexpr ProgramLine kPresentationClearLine = 1480;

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
};

// A display that shows nothing, for running the learning core alone.
class NoDisplay final : public DisplayPoints {
 public:
  void ClearForPresentation() override {}
  void SaveCursorRow() override {}
  void ShowNeuronLine(const TrainerState& /*state*/) override {}
  void ShowPassLine(const TrainerState& /*state*/) override {}
};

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
