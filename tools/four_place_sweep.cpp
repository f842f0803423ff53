// Every Single from 0 to 1 through ".####" both ways: the integer path against the general one.
//
// Built with the tests but outside them (target four_place_sweep); it takes a
// minute or more on all cores (or on as many threads as its argument
// says), too long for a unit test. Prints how many
// values were compared and every one whose texts differ, and exits non-zero
// when any does.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "print/formatted_field.hpp"
#include "runtime/bit_cast.hpp"

namespace {

using digipat::FormatField;
using digipat::FormatFieldByDigits;
using digipat::kFourPlaceField;
using digipat::ValueKind;

constexpr std::uint32_t kChunk = 1U << 20;

std::uint64_t SweepChunk(std::uint32_t first, std::uint32_t last, std::atomic<int>& reported) {
  std::uint64_t differing = 0;
  for (std::uint32_t bits = first; bits <= last; ++bits) {
    const auto value = BitCast<float>(bits);
    const auto fast = FormatField(value, ValueKind::kSingle, kFourPlaceField);
    const auto general = FormatFieldByDigits(value, ValueKind::kSingle, kFourPlaceField);
    if (fast.View() == general.View()) continue;
    ++differing;
    if (reported.fetch_add(1) < 20) {
      std::printf("%a: %.*s, the general way %.*s\n", static_cast<double>(value),
                  static_cast<int>(fast.Size()), fast.View().data(),
                  static_cast<int>(general.Size()), general.View().data());
    }
  }
  return differing;
}

}  // namespace

int main(int argc, char** argv) {
  const auto last = BitCast<std::uint32_t>(1.0F);
  std::atomic<std::uint32_t> next{0};
  std::atomic<std::uint64_t> differing{0};
  std::atomic<int> reported{0};
  const auto asked = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 0U;
  const unsigned workers = std::max(1U, asked != 0 ? asked : std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (;;) {
        const std::uint32_t first = next.fetch_add(kChunk);
        if (first > last) return;
        const std::uint32_t end = first + kChunk - 1 > last ? last : first + kChunk - 1;
        differing += SweepChunk(first, end, reported);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::printf("%u Singles from 0 to 1 compared on %u threads, %llu differ\n", last + 1, workers,
              static_cast<unsigned long long>(differing.load()));
  return differing.load() == 0 ? 0 : 1;
}
