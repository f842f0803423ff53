// The benchmark main: interleaved repetitions, medians as ratios to the bare loop nest.
//
// Runs every benchmark with interleaved repetitions, then prints each one's
// median as a ratio to the bare loop nest over the build's extended type.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

#if DIGIPAT_SOFT_EXTENDED
constexpr std::string_view kExtendedName = "SoftExtended";
#else
constexpr std::string_view kExtendedName = "HardExtended";
#endif

constexpr std::string_view kBareLoopNest = "BM_BareLoopNest";
constexpr std::string_view kBareKernel = "BM_BareLongDoubleKernel";
constexpr std::string_view kManualTime = "manual_time";

// Defaults that make the ratios meaningful; the command line may override them.
constexpr std::array<std::string_view, 3> kDefaultFlags = {
    "--benchmark_repetitions=5",
    "--benchmark_enable_random_interleaving=true",
    "--benchmark_report_aggregates_only=true",
};

struct Median {
  std::string label;
  double seconds = 0;
  std::map<std::string, double> counters;
};

std::string BareLoopNestName(std::string_view extended) {
  return std::string(kBareLoopNest) + "<" + std::string(extended) + ">";
}

// A benchmark's name without its prefix, for the ratio lines.
std::string Label(const std::string& function_name) {
  if (function_name.rfind(kBareLoopNest, 0) == 0) {
    return "bare loop nest over " +
           function_name.substr(kBareLoopNest.size() + 1,
                                function_name.size() - kBareLoopNest.size() - 2);
  }
  return function_name.rfind("BM_", 0) == 0 ? function_name.substr(3) : function_name;
}

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      if (run.error_occurred) continue;
      Keep(run);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintRatios(GetOutputStream());
  }

 private:
  // The child processes report their own CPU time as manual time. Only the
  // runs of the learning core and of whole programs get a ratio; the micro
  // timings of single operations are printed as they are.
  void Keep(const Run& run) {
    const std::string& name = run.run_name.function_name;
    const bool compared =
        name.rfind(kBareLoopNest, 0) == 0 || name.rfind("BM_TrainNetwork", 0) == 0 ||
        name.rfind("BM_WholeRun", 0) == 0 || name.find("Program") != std::string::npos ||
        name == kBareKernel || name.find("TrainCore") != std::string::npos;
    if (!compared) return;
    const bool manual = run.run_name.time_type == kManualTime;
    const double adjusted = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    Median median;
    median.label = Label(run.run_name.function_name);
    median.seconds = adjusted / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter_name, counter] : run.counters) {
      median.counters[counter_name] = counter.value;
    }
    order_.push_back(run.run_name.function_name);
    medians_[run.run_name.function_name] = median;
    repetitions_ = run.repetitions;
  }

  // The yardstick of a benchmark: the bare loop nest over the build's type; for
  // the other type's bare loop nest that one too, and for the software
  // program beside the hardware one the bare loop nest over SoftExtended.
  std::string YardstickOf(const std::string& name) const {
    if (name.rfind(kBareLoopNest, 0) != 0 && name.find("Soft") != std::string::npos &&
        medians_.contains(BareLoopNestName("SoftExtended"))) {
      return BareLoopNestName("SoftExtended");
    }
    return BareLoopNestName(kExtendedName);
  }

  void PrintRatios(std::ostream& out) const {
    const auto yardstick = medians_.find(BareLoopNestName(kExtendedName));
    if (yardstick == medians_.end()) return;
    out << "\nMedian CPU times of " << repetitions_
        << " interleaved repetitions (the whole programs: the child's), as ratios to the "
        << yardstick->second.label << " (" << Format("%.1f", yardstick->second.seconds * 1e3)
        << " ms):\n";
    for (const std::string& name : order_) {
      if (name == yardstick->first) continue;
      const Median& median = medians_.at(name);
      const std::string against = YardstickOf(name);
      const double base = medians_.at(against).seconds;
      out << "  " << median.label << " / "
          << (against == yardstick->first ? "bare loop nest" : Label(against)) << " = "
          << Format("%.2f", median.seconds / base);
      PrintSecondRatios(out, name, median);
      for (const auto& [counter, value] : median.counters) {
        out << "  (" << counter << " " << Format("%.0f", value) << ")";
      }
      out << "\n";
    }
  }

  // Against the bare long double kernel, the second yardstick, and for a
  // benchmark of the software type against its hardware counterpart.
  void PrintSecondRatios(std::ostream& out, const std::string& name, const Median& median) const {
    const auto kernel = medians_.find(std::string(kBareKernel));
    if (kernel != medians_.end() && name != kernel->first && name.rfind(kBareLoopNest, 0) != 0) {
      out << ", / bare long double kernel = "
          << Format("%.2f", median.seconds / kernel->second.seconds);
    }
    const std::size_t soft = name.find("Soft");
    if (soft != std::string::npos && name.rfind(kBareLoopNest, 0) != 0) {
      const auto hardware = medians_.find(std::string(name).erase(soft, 4));
      if (hardware != medians_.end()) {
        out << ", / " << hardware->second.label << " = "
            << Format("%.2f", median.seconds / hardware->second.seconds);
      }
    }
  }

  static std::string Format(const char* format, double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
  }

  std::vector<std::string> order_;
  std::map<std::string, Median> medians_;
  long long repetitions_ = 0;
};

bool Given(int argc, char** argv, std::string_view flag) {
  const std::string_view name = flag.substr(0, flag.find('='));
  for (int n = 1; n < argc; ++n) {
    if (std::string_view(argv[n]).rfind(name, 0) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> storage;
  for (std::string_view flag : kDefaultFlags) {
    if (!Given(argc, argv, flag)) storage.emplace_back(flag);
  }
  std::vector<char*> args(argv, argv + argc);
  for (std::string& flag : storage) args.push_back(flag.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);

  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
