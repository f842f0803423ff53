// Benchmarks of a presentation with its display and of whole runs of the program.
#include <benchmark/benchmark.h>

#include <string>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "memory_host.hpp"
#include "program_process.hpp"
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

// The 1000 passes with the display on the in-memory console.
void BM_TrainNetworkWithDisplay(benchmark::State& bench) {
  for (auto _ : bench) {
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
    trainer.TrainNetwork(display);
    benchmark::DoNotOptimize(host.RowText(12));
  }
}
BENCHMARK(BM_TrainNetworkWithDisplay)->Unit(benchmark::kMillisecond);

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

#if defined(DIGIPAT_PROGRAM)
// A built program as its own process, timed by the child's CPU time.
void ReportProcessRun(benchmark::State& bench, const bench::ProcessRun& run) {
  if (run.status != 0) bench.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
  bench.SetIterationTime(run.cpu_seconds);
}

// printf '0\n' | digipat > /dev/null, with no terminal at all.
void TimeRedirected(benchmark::State& bench, const char* program) {
  for (auto _ : bench) ReportProcessRun(bench, bench::RunRedirected(program, "0\n"));
}

// A whole run on an 80 x 25 pseudo-terminal, with the bytes it writes there.
void TimeOnTerminal(benchmark::State& bench, const char* program) {
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const bench::ProcessRun run = bench::RunOnTerminal(program, "0\r", 25, 80);
    bytes = run.terminal_bytes;
    ReportProcessRun(bench, run);
  }
  bench.counters["terminal_bytes"] = static_cast<double>(bytes);
}

void BM_ProgramRedirected(benchmark::State& bench) { TimeRedirected(bench, DIGIPAT_PROGRAM); }
void BM_ProgramOnTerminal(benchmark::State& bench) { TimeOnTerminal(bench, DIGIPAT_PROGRAM); }
BENCHMARK(BM_ProgramRedirected)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ProgramOnTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
#endif

#if defined(DIGIPAT_TRAIN_CORE) && defined(DIGIPAT_PROGRAM)
// The learning core alone as a process (seed 0, no display), with the
// build's type and, in a hardware build, with the software type.
void BM_TrainCoreProcess(benchmark::State& bench) {
  for (auto _ : bench) ReportProcessRun(bench, bench::RunRedirected(DIGIPAT_TRAIN_CORE, ""));
}
BENCHMARK(BM_TrainCoreProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
#endif
#if defined(DIGIPAT_SOFT_TRAIN_CORE) && defined(DIGIPAT_PROGRAM)
void BM_SoftTrainCoreProcess(benchmark::State& bench) {
  for (auto _ : bench) {
    ReportProcessRun(bench, bench::RunRedirected(DIGIPAT_SOFT_TRAIN_CORE, ""));
  }
}
BENCHMARK(BM_SoftTrainCoreProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
#endif

#if defined(DIGIPAT_SOFT_PROGRAM)
// The same with the software extended type, beside the hardware program.
void BM_SoftProgramRedirected(benchmark::State& bench) {
  TimeRedirected(bench, DIGIPAT_SOFT_PROGRAM);
}
void BM_SoftProgramOnTerminal(benchmark::State& bench) {
  TimeOnTerminal(bench, DIGIPAT_SOFT_PROGRAM);
}
BENCHMARK(BM_SoftProgramRedirected)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SoftProgramOnTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
#endif

}  // namespace
}  // namespace digipat
