// DisplayPace: a run's turns, and the frame that shows each display whole.
#include "terminal/display_pace.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace digipat {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1000 * kMs;

// Every display is shown whole up to the frame rate, and not beyond it.
TEST(ShowsEveryDisplay, UpToTheFrameRate) {
  struct Row {
    int per_second;
    bool every;
  };
  for (const Row row : {Row{0, false}, Row{1, true}, Row{kFramesPerSecond, true},
                        Row{kFramesPerSecond + 1, false}, Row{100000, false}}) {
    EXPECT_EQ(ShowsEveryDisplay(row.per_second), row.every) << row.per_second << " a second";
  }
}

// Each turn taken at 60 a second shows a frame first; at 61 none does, and a
// turn that has not come shows nothing.
TEST(DisplayPace, FrameAtEachTurnUpToTheFrameRate) {
  for (const int per_second : {kFramesPerSecond, kFramesPerSecond + 1}) {
    DisplayPace pace;
    pace.SetRate(per_second);
    int frames = 0;
    int turns = 0;
    for (std::int64_t now = kStart; now < kStart + 1000 * kMs; now += kMs) {
      if (pace.TakeTurn(now, [&] { ++frames; })) ++turns;
    }
    EXPECT_GE(turns, per_second - 1) << per_second << " a second";
    EXPECT_LE(turns, per_second + 1) << per_second << " a second";
    EXPECT_EQ(frames, per_second <= kFramesPerSecond ? turns : 0) << per_second << " a second";
  }
}

// A run that began unpaced and is then given a rate is paced from its next
// turn, as if it had started at that rate; given 0 again, it is unpaced.
TEST(DisplayPace, RateSetDuringAnUnpacedRun) {
  DisplayPace pace;
  EXPECT_FALSE(pace.Paced());
  pace.SetRate(0);
  EXPECT_FALSE(pace.Paced());

  pace.SetRate(20);
  EXPECT_TRUE(pace.Paced());
  int frames = 0;
  const auto frame = [&] { ++frames; };
  EXPECT_TRUE(pace.TakeTurn(kStart, frame)) << "the first turn starts the schedule";
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(pace.NextTurnNs(), kStart + 50 * kMs);
  EXPECT_FALSE(pace.TakeTurn(kStart + 50 * kMs - 1, frame));
  EXPECT_TRUE(pace.TakeTurn(kStart + 50 * kMs, frame));
  EXPECT_EQ(frames, 2);

  pace.SetRate(100);
  EXPECT_TRUE(pace.TakeTurn(kStart + 51 * kMs, frame)) << "a new rate starts anew";
  EXPECT_EQ(pace.NextTurnNs(), kStart + 61 * kMs);
  pace.SetRate(0);
  EXPECT_FALSE(pace.Paced());
}

}  // namespace
}  // namespace digipat
