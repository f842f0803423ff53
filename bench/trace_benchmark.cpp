// Benchmarks of the trace: the lines of a whole run, to a device that only
// takes them and to the trace file, which is told of every whole line held.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "platform/trace_file.hpp"
#include "trainer/presentation_trace.hpp"

namespace digipat {
namespace {

constexpr int kPresentations = 10000;

class TakingDevice final : public TraceDevice {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

void TraceWholeRun(TraceDevice& device) {
  PresentationTrace trace(device);
  PresentationRecord record;
  for (int i = 0; i < kPresentations; ++i) {
    record.pass = i / 10 + 1;
    record.character = i % 10 + 1;
    record.outputs[static_cast<std::size_t>(i % 10)] = 0.5F;
    trace.OnPresentation(record);
  }
  benchmark::DoNotOptimize(trace.Flush());
}

void BM_TraceLinesToADevice(benchmark::State& bench) {
  TakingDevice device;
  for (auto _ : bench) TraceWholeRun(device);
}
BENCHMARK(BM_TraceLinesToADevice)->Unit(benchmark::kMillisecond);

void BM_TraceLinesToTheTraceFile(benchmark::State& bench) {
  TraceFile file;
  if (!file.Open("/dev/null").empty()) bench.SkipWithError("/dev/null does not open");
  for (auto _ : bench) TraceWholeRun(file);
}
BENCHMARK(BM_TraceLinesToTheTraceFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace digipat
