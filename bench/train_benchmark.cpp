// Benchmark of the learning core alone: 1000 passes with no display.
#include <benchmark/benchmark.h>

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

// The learning core alone: 1000 passes with no display.
void BM_TrainNetwork(benchmark::State& bench) {
  for (auto _ : bench) {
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
    NoDisplay display;
    trainer.TrainNetwork(display);
    benchmark::DoNotOptimize(state.OutputOut.Get(1));
  }
}
BENCHMARK(BM_TrainNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
