// Benchmarks of a presentation with its display and of whole runs of the program.
#include <benchmark/benchmark.h>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "memory_host.hpp"
#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/program.hpp"
#include "trainer/progress_display.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

// One presentation with the display on the in-memory console.
void BM_PresentationWithDisplay(benchmark::State& bench) {
  MemoryHost host;
  KeyEvents events;
  testing::NoWait waiter;
  Screen screen(host);
  TextOutput output(screen, host, events, nullptr);
  ProgressDisplay display(screen, output);
  LineHook hook(events, waiter);
  TrainerState state;
  RandomGenerator generator;
  Trainer trainer(state, generator, hook);
  trainer.FillWeights();
  DataReader reader(TrainingData());
  trainer.LoadTrainingSet(reader);
  state.PassNumber = 1;
  state.CharacterNumber = 1;
  for (auto _ : bench) trainer.Presentation(display);
}
BENCHMARK(BM_PresentationWithDisplay);

// The whole program with seed 0 on the in-memory console.
void BM_WholeRunOnMemoryConsole(benchmark::State& bench) {
  for (auto _ : bench) {
    MemoryHost host;
    host.PushText("0\r");
    KeyEvents events;
    testing::NoWait waiter;
    benchmark::DoNotOptimize(RunProgram(host, events, waiter, nullptr));
  }
}
BENCHMARK(BM_WholeRunOnMemoryConsole)->Unit(benchmark::kMillisecond);

// The whole program with seed 0 and both standard streams redirected.
void BM_WholeRunRedirected(benchmark::State& bench) {
  for (auto _ : bench) {
    MemoryHost host;
    host.SetHasConsole(false);
    host.SetStdinIsConsole(false);
    host.SetStdoutIsConsole(false);
    host.PushText("0\n");
    KeyEvents events;
    testing::NoWait waiter;
    benchmark::DoNotOptimize(RunProgram(host, events, waiter, nullptr));
  }
}
BENCHMARK(BM_WholeRunRedirected)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
