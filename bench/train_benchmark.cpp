#include <benchmark/benchmark.h>

#include "bare_training.hpp"
#include "number/hard_extended.hpp"
#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

#if __has_include("number/soft_extended.hpp")
#include "number/soft_extended.hpp"
#define DIGIPAT_BENCH_SOFT_EXTENDED 1
#endif

namespace digipat {
namespace {

// The state of seed 0 just before training: weights filled, glyphs loaded.
const TrainerState& SeedZeroStart() {
  static const TrainerState kStart = [] {
    KeyEvents events;
    testing::NoWait waiter;
    LineHook hook(events, waiter);
    TrainerState state;
    RandomGenerator generator;
    generator.ReseedFromInteger(0);
    Trainer trainer(state, generator, hook);
    trainer.FillWeights();
    DataReader reader(TrainingData());
    trainer.LoadTrainingSet(reader);
    return state;
  }();
  return kStart;
}

// The yardstick: the same 1000 passes as plain loops over float arrays.
template <typename Number>
void BM_BareLoopNest(benchmark::State& bench) {
  const TrainerState& start = SeedZeroStart();
  for (auto _ : bench) {
    testing::BareTraining<Number> bare(start);
    bare.Train();
    benchmark::DoNotOptimize(bare.OutputWeight(1, 1));
  }
}
#if defined(DIGIPAT_HAVE_HARD_EXTENDED)
BENCHMARK_TEMPLATE(BM_BareLoopNest, HardExtended)->Unit(benchmark::kMillisecond);
#endif
#if defined(DIGIPAT_BENCH_SOFT_EXTENDED)
BENCHMARK_TEMPLATE(BM_BareLoopNest, SoftExtended)->Unit(benchmark::kMillisecond);
#endif

// The learning core: the 1000 passes with every line hook and check, no display.
void BM_TrainNetwork(benchmark::State& bench) {
  KeyEvents events;
  testing::NoWait waiter;
  LineHook hook(events, waiter);
  RandomGenerator generator;
  NoDisplay display;
  for (auto _ : bench) {
    TrainerState state = SeedZeroStart();
    Trainer trainer(state, generator, hook);
    trainer.TrainNetwork(display);
    benchmark::DoNotOptimize(state.OutputWeights.Get(1, 1));
  }
}
BENCHMARK(BM_TrainNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
