// TrainerFixture, a trainer ready to run, and LineRecorder, the lines it passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat::testing {

// A trainer with its own state, generator and line hook.
struct TrainerFixture {
  explicit TrainerFixture(std::int16_t seed = 0) { generator.ReseedFromInteger(seed); }

  // The weights filled and the built-in training set loaded, ready to train.
  void Prepare() {
    trainer.FillWeights();
    DataReader reader(TrainingData());
    trainer.LoadTrainingSet(reader);
  }

  KeyEvents events;
  NoWait waiter;
  LineHook hook{events, waiter};
  TrainerState state;
  RandomGenerator generator;
  Trainer trainer{state, generator, hook};
};

// Records every line the hook runs.
class LineRecorder final : public LineTraceSink {
 public:
  void TraceLine(std::uint16_t line) override { lines.push_back(line); }
  std::vector<std::uint16_t> lines;
};

}  // namespace digipat::testing
