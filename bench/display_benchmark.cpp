// Benchmarks of the display path alone: a recorded run's display calls replayed.
//
// The values that seed 0's run shows (every activation, pass number and glyph
// number) are recorded once from a real run; each iteration then makes the
// 10,000 presentations' display calls with those values and no training. On
// redirected standard output the bytes are counted and dropped, so the figure
// is the formatting and the stream buffering without the system's writes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <vector>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "memory_host.hpp"
#include "print/formatted_field.hpp"
#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/progress_display.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

struct ShownPresentation {
  std::array<Single, kOutputCount> activations{};
  Single pass_number = 0;
  Single character_number = 0;
};

// What a presentation shows, as the display points see it.
class RecordingDisplay final : public DisplayPoints {
 public:
  explicit RecordingDisplay(std::vector<ShownPresentation>& shown) : shown_(shown) {}
  void ClearForPresentation() override { shown_.emplace_back(); }
  void SaveCursorRow() override {}
  void ShowNeuronLine(const TrainerState& state) override {
    const int unit = static_cast<int>(state.J);
    shown_.back().activations[static_cast<std::size_t>(unit - 1)] = state.OutputOut(state.J);
  }
  void ShowPassLine(const TrainerState& state) override {
    shown_.back().pass_number = state.PassNumber;
    shown_.back().character_number = state.CharacterNumber;
  }

 private:
  std::vector<ShownPresentation>& shown_;
};

struct RecordedRun {
  TrainerState start;  // the targets the neuron lines show
  std::vector<ShownPresentation> shown;
};

const RecordedRun& SeedZeroRun() {
  static const RecordedRun kRun = [] {
    RecordedRun run;
    KeyEvents events;
    testing::NoWait waiter;
    LineHook hook(events, waiter);
    RandomGenerator generator;
    generator.ReseedFromInteger(0);
    Trainer trainer(run.start, generator, hook);
    trainer.FillWeights();
    DataReader reader(TrainingData());
    trainer.LoadTrainingSet(reader);
    TrainerState state = run.start;
    Trainer training(state, generator, hook);
    RecordingDisplay recorder(run.shown);
    run.shown.reserve(std::size_t{kPassCount} * kGlyphCount);
    training.TrainNetwork(recorder);
    return run;
  }();
  return kRun;
}

// Redirected standard output that counts the bytes it is given.
class CountingHost final : public MemoryHost {
 public:
  void WriteStdout(std::span<const std::uint8_t> bytes) override { written_ += bytes.size(); }
  std::size_t Written() const { return written_; }

 private:
  std::size_t written_ = 0;
};

void ReplayDisplay(const RecordedRun& run, ProgressDisplay& display, TrainerState& state) {
  for (const ShownPresentation& presentation : run.shown) {
    display.ClearForPresentation();
    for (int unit = 1; unit <= kOutputCount; ++unit) {
      state.J = static_cast<Single>(unit);
      state.OutputOut(unit) = presentation.activations[static_cast<std::size_t>(unit - 1)];
      display.SaveCursorRow();
      display.ShowNeuronLine(state);
    }
    state.PassNumber = presentation.pass_number;
    state.CharacterNumber = presentation.character_number;
    display.ShowPassLine(state);
  }
}

void RunDisplayPath(benchmark::State& bench, bool redirected) {
  const RecordedRun& run = SeedZeroRun();
  TrainerState state = run.start;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    CountingHost host;
    host.SetStdoutIsConsole(!redirected);
    KeyEvents events;
    Screen screen(host);
    TextOutput output(screen, host, events, nullptr);
    ProgressDisplay display(screen, output);
    ReplayDisplay(run, display, state);
    output.HandOnPartialLine();
    bytes = host.Written();
    benchmark::DoNotOptimize(host.Grid().CellAt(12, 1));
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  // The activations that the integer path of ".####" leaves to the general way.
  std::size_t general = 0;
  for (const ShownPresentation& presentation : run.shown) {
    for (const Single activation : presentation.activations) {
      if (!TakesFourPlacePath(activation, ValueKind::kSingle, kFourPlaceField)) ++general;
    }
  }
  bench.counters["general_fields"] = static_cast<double>(general);
}

// The 10,000 presentations' display calls on redirected standard output.
void BM_DisplayPathRedirected(benchmark::State& bench) { RunDisplayPath(bench, true); }
BENCHMARK(BM_DisplayPathRedirected)->Unit(benchmark::kMillisecond);

// The same calls drawn on the in-memory screen, each presentation cleared.
void BM_DisplayPathOnScreen(benchmark::State& bench) { RunDisplayPath(bench, false); }
BENCHMARK(BM_DisplayPathOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
