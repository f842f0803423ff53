// The trainer's state of seed 0 just before training, shared by the benchmarks.
#include "seed_zero_start.hpp"

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat::bench {

// The first call builds the state and later calls return the same object, so a benchmark that
// trains must work on its own copy.
const TrainerState& SeedZeroStart() {
  static const TrainerState kStart = [] {
    KeyEvents events;
    testing::NoWait waiter;
    LineHook hook(events, waiter);
    TrainerState state;
    RandomGenerator generator;
    // Reseeding has to come before FillWeights, or the starting weights would not be those of seed
    // 0.
    generator.ReseedFromInteger(0);
    Trainer trainer(state, generator, hook);
    trainer.FillWeights();
    DataReader reader(TrainingData());
    trainer.LoadTrainingSet(reader);
    return state;
  }();
  return kStart;
}

}  // namespace digipat::bench
