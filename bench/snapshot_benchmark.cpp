// What keeping the shown presentation's weights costs a run: the learning
// core with an observer of every presentation, once without and once with a
// snapshot of the weights at each display point 3 (as the page's panel takes
// them), and the replay of one presentation from its snapshot.
#include <benchmark/benchmark.h>

#include <array>

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "seed_zero_start.hpp"
#include "trainer/observed_display.hpp"
#include "trainer/presentation_replay.hpp"
#include "trainer/presentation_snapshot.hpp"
#include "trainer/trainer.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

class SnapshotObserver final : public PresentationObserver {
 public:
  explicit SnapshotObserver(bool take) : take_(take) {}
  void OnPresentation(const PresentationRecord& record) override {
    latest_ = record;
    if (take_) TakeSnapshot(*record.state, snapshot_);
    benchmark::DoNotOptimize(snapshot_);
  }

 private:
  bool take_;
  PresentationRecord latest_;
  PresentationSnapshot snapshot_;
};

void ObservedRun(benchmark::State& bench, bool take) {
  KeyEvents events;
  testing::NoWait waiter;
  LineHook hook(events, waiter);
  RandomGenerator generator;
  NoDisplay none;
  SnapshotObserver observer(take);
  std::array<PresentationObserver*, 1> observers{&observer};
  ObservedDisplay display(none, observers);
  for (auto _ : bench) {
    TrainerState state = bench::SeedZeroStart();
    Trainer trainer(state, generator, hook);
    trainer.TrainNetwork(display);
    benchmark::DoNotOptimize(state.OutputWeights.Get(1, 1));
  }
}

void BM_ObservedTrainNetwork(benchmark::State& bench) { ObservedRun(bench, false); }
void BM_ObservedTrainNetworkWithSnapshots(benchmark::State& bench) { ObservedRun(bench, true); }
BENCHMARK(BM_ObservedTrainNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObservedTrainNetworkWithSnapshots)->Unit(benchmark::kMillisecond);

void BM_ReplayPresentation(benchmark::State& bench) {
  PresentationSnapshot snapshot;
  TrainerState start = bench::SeedZeroStart();
  start.PassNumber = 1;
  start.CharacterNumber = 1;
  TakeSnapshot(start, snapshot);
  for (auto _ : bench) benchmark::DoNotOptimize(ReplayPresentation(snapshot));
}
BENCHMARK(BM_ReplayPresentation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace digipat
