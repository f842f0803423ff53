// Benchmarks of the learning core and of the bare loop nest, its yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bare_training.hpp"
#include "number/fast_stores.hpp"
#include "number/hard_extended.hpp"
#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "seed_zero_start.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

#if __has_include("number/soft_exponential.hpp")
#include "number/soft_exponential.hpp"
#define DIGIPAT_BENCH_SOFT_EXTENDED 1
#endif

namespace digipat {
namespace {

// The yardstick: the same 1000 passes as plain loops over float arrays.
template <typename Number>
void BM_BareLoopNest(benchmark::State& bench) {
  const TrainerState& start = bench::SeedZeroStart();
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

// The learning core: the 1000 passes with every line hook and check, no
// display; with the fast stores' fallbacks per run.
void BM_TrainNetwork(benchmark::State& bench) {
  KeyEvents events;
  testing::NoWait waiter;
  LineHook hook(events, waiter);
  RandomGenerator generator;
  NoDisplay display;
  const FastStoreFallbacks before = FastStoreFallbackCounts();
  for (auto _ : bench) {
    TrainerState state = bench::SeedZeroStart();
    Trainer trainer(state, generator, hook);
    trainer.TrainNetwork(display);
    benchmark::DoNotOptimize(state.OutputWeights.Get(1, 1));
  }
  const FastStoreFallbacks after = FastStoreFallbackCounts();
  auto per_run = [](std::uint64_t count) {
    return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
  };
  bench.counters["multiply_add_fallbacks"] = per_run(after.multiply_add - before.multiply_add);
  bench.counters["logistic_fallbacks"] = per_run(after.logistic - before.logistic);
  bench.counters["error_term_fallbacks"] = per_run(after.error_term - before.error_term);
}
BENCHMARK(BM_TrainNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
