// Every Single net input below 2^7 through the logistic's fast path and its extended paths.
//
//   logistic_sweep [THREADS]
//
// Compares, bit for bit, the stored logistic of every Single of magnitude
// below 2^7 (beyond it the logistic is exactly 0 or 1 and the fast path is not
// taken) as the fast path gives it and as the build's extended type gives it;
// in a hardware build also as the software type gives it, so that both
// extended implementations are checked against each other. Prints the count of
// arguments, of results neither 0 nor 1, of fallbacks and of differences, and
// the arguments whose extended result lies nearest a Single midpoint. Exit
// status 0 when nothing differs.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "number/fast_stores.hpp"
#include "number/soft_exponential.hpp"

namespace digipat {
namespace {

constexpr std::uint32_t kMagnitudeEnd = (127U + 7U) << 23;  // the bits of 2^7
constexpr std::uint32_t kChunk = 1U << 20;
constexpr std::size_t kNearestKept = 8;
constexpr std::size_t kOnMidpointKept = 16;
constexpr std::size_t kUnguardedKept = 100;
constexpr int kDifferencesShown = 10;

#if !DIGIPAT_SOFT_EXTENDED
// The software type beside the hardware one: the same formula, rounded once.
Single StoreLogisticSoft(Single sum) {
  const SoftExtended x = SoftExtended{sum} * -1;
  return static_cast<Single>(SoftExtended{1} / (Exp(x) + 1));
}
#endif

// How far an extended logistic lies from the nearest Single midpoint, in its
// own last-bit units: 40 bits of its significand lie below a normal Single's.
std::uint64_t MidpointDistance(Extended value) {
  constexpr std::uint64_t kBelow = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 39;
  if (!(value >= Extended{0x1p-126})) return UINT64_MAX;
  const std::uint64_t tail = value.Bits().significand & kBelow;
  return tail > kHalf ? tail - kHalf : kHalf - tail;
}

struct Near {
  std::uint64_t distance;
  Single sum;
};

struct Tally {
  std::uint64_t arguments = 0;
  std::uint64_t open = 0;  // results neither 0 nor 1
  std::uint64_t differences = 0;
  std::uint64_t unguarded = 0;  // wrong without the fallback
  std::vector<Single> unguarded_first;
  std::uint64_t on_midpoint = 0;  // extended results exactly on a midpoint
  std::vector<Near> on_midpoint_first;
  std::vector<Near> nearest;  // of the others

  void Keep(Near near) {
    nearest.push_back(near);
    std::sort(nearest.begin(), nearest.end(),
              [](Near a, Near b) { return a.distance < b.distance; });
    if (nearest.size() > kNearestKept) nearest.pop_back();
  }
};

std::mutex report_mutex;
int differences_shown = 0;

void ReportDifference(Single sum, Single fast, Single general, Single other) {
  const std::lock_guard lock(report_mutex);
  if (differences_shown++ >= kDifferencesShown) return;
  std::printf("DIFFERENT %a: fast %a, extended %a, other %a\n", static_cast<double>(sum),
              static_cast<double>(fast), static_cast<double>(general), static_cast<double>(other));
}

void Check(Single sum, Tally& tally) {
  const Single fast = StoreLogistic(sum);
  const Extended extended = LogisticExtended(sum);
  const Single general = StoreSingle(extended);
#if DIGIPAT_SOFT_EXTENDED
  const Single other = general;
#else
  const Single other = StoreLogisticSoft(sum);
#endif
  ++tally.arguments;
  if (static_cast<Single>(1.0 / (std::exp(-double{sum}) + 1.0)) != general) {
    if (++tally.unguarded <= kUnguardedKept) tally.unguarded_first.push_back(sum);
  }
  if (general != 0.0F && general != 1.0F) ++tally.open;
  const auto bits = BitCast<std::uint32_t>(general);
  if (BitCast<std::uint32_t>(fast) != bits || BitCast<std::uint32_t>(other) != bits) {
    ++tally.differences;
    ReportDifference(sum, fast, general, other);
  }
  const std::uint64_t distance = MidpointDistance(extended);
  if (distance == 0) {
    ++tally.on_midpoint;
    if (tally.on_midpoint_first.size() < kOnMidpointKept)
      tally.on_midpoint_first.push_back({0, sum});
  } else if (tally.nearest.size() < kNearestKept || distance < tally.nearest.back().distance) {
    tally.Keep({distance, sum});
  }
}

void Sweep(std::atomic<std::uint64_t>& next, Tally& tally) {
  // Chunks of the 2 x 2^30 patterns: the magnitudes, then the same negated.
  constexpr std::uint64_t kEnd = std::uint64_t{kMagnitudeEnd} * 2;
  for (;;) {
    const std::uint64_t start = next.fetch_add(kChunk);
    if (start >= kEnd) return;
    const std::uint64_t end = std::min(start + kChunk, kEnd);
    for (std::uint64_t n = start; n < end; ++n) {
      const auto magnitude = static_cast<std::uint32_t>(n % kMagnitudeEnd);
      const std::uint32_t sign = n < kMagnitudeEnd ? 0U : 0x80000000U;
      Check(BitCast<Single>(magnitude | sign), tally);
    }
  }
}

int Run(unsigned threads) {
  std::atomic<std::uint64_t> next{0};
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&next, &tally = tallies[t]] { Sweep(next, tally); });
  }
  for (std::thread& worker : workers) worker.join();
  Tally total;
  for (const Tally& tally : tallies) {
    total.arguments += tally.arguments;
    total.open += tally.open;
    total.differences += tally.differences;
    total.on_midpoint += tally.on_midpoint;
    total.unguarded += tally.unguarded;
    total.unguarded_first.insert(total.unguarded_first.end(), tally.unguarded_first.begin(),
                                 tally.unguarded_first.end());
    total.on_midpoint_first.insert(total.on_midpoint_first.end(), tally.on_midpoint_first.begin(),
                                   tally.on_midpoint_first.end());
    for (const Near& near : tally.nearest) total.Keep(near);
  }
  std::printf(
      "%s extended, fast path %s: %llu arguments, %llu neither 0 nor 1, "
      "%llu fallbacks, %llu differences\n",
      DIGIPAT_SOFT_EXTENDED ? "software" : "hardware (and software)",
      DIGIPAT_FAST_STORES ? "on" : "off", static_cast<unsigned long long>(total.arguments),
      static_cast<unsigned long long>(total.open),
      static_cast<unsigned long long>(FastStoreFallbackCounts().logistic),
      static_cast<unsigned long long>(total.differences));
  std::printf("%llu that rounding the double result directly would get wrong\n",
              static_cast<unsigned long long>(total.unguarded));
  std::sort(total.unguarded_first.begin(), total.unguarded_first.end());
  for (const Single sum : total.unguarded_first) {
    std::printf("  %a (%.9g)\n", static_cast<double>(sum), static_cast<double>(sum));
  }
  std::printf("%llu extended results exactly on a Single midpoint, among them:\n",
              static_cast<unsigned long long>(total.on_midpoint));
  for (std::size_t n = 0; n < total.on_midpoint_first.size() && n < kOnMidpointKept; ++n) {
    const Single sum = total.on_midpoint_first[n].sum;
    std::printf("  %a (%.9g)\n", static_cast<double>(sum), static_cast<double>(sum));
  }
  std::printf("the others nearest a Single midpoint (extended last-bit units):\n");
  for (const Near& near : total.nearest) {
    std::printf("  %a (%.9g): %llu\n", static_cast<double>(near.sum), static_cast<double>(near.sum),
                static_cast<unsigned long long>(near.distance));
  }
  return total.differences == 0 ? 0 : 1;
}

}  // namespace
}  // namespace digipat

int main(int argc, char** argv) {
  unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  if (argc > 1) threads = static_cast<unsigned>(std::max(1L, std::strtol(argv[1], nullptr, 10)));
  return digipat::Run(threads);
}
