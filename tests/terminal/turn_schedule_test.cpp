// TurnSchedule: a paced run keeps its average rate, with a bounded backlog.
#include "terminal/turn_schedule.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace digipat {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = kNanosecondsPerSecond;

// The turns that come at once at `now`.
int TurnsAt(TurnSchedule& schedule, std::int64_t now) {
  int turns = 0;
  while (schedule.TakeTurn(now)) ++turns;
  return turns;
}

TEST(TurnSchedule, NoRateIsNoPacing) {
  EXPECT_FALSE(TurnSchedule().Paced());
  EXPECT_FALSE(TurnSchedule(0).Paced());
  EXPECT_TRUE(TurnSchedule(1).Paced());
}

// The schedule starts at the first turn, however late on the clock that is.
TEST(TurnSchedule, FirstTurnStartsTheSchedule) {
  TurnSchedule schedule(100);
  EXPECT_EQ(TurnsAt(schedule, 50 * kSecond), 1);
  EXPECT_EQ(schedule.NextTurnNs(), 50 * kSecond + 10 * kMs);
  EXPECT_FALSE(schedule.TakeTurn(50 * kSecond + 10 * kMs - 1));
  EXPECT_TRUE(schedule.TakeTurn(50 * kSecond + 10 * kMs));
}

// Turns taken late are made up by the ones after them: once the run asks
// again, every turn due by then has come, so that the count over a while is
// the rate's whatever the lateness (below the backlog's bound).
TEST(TurnSchedule, LateTurnsAreCaughtUp) {
  struct Row {
    int per_second;
    std::int64_t step_ns;   // how often the run asks for its turn
    int stall_every;        // every so many asks comes a stall
    std::int64_t stall_ns;  // of this long
  };
  const Row rows[] = {
      {1000, kMs / 10, 50, 20 * kMs},  // a loaded machine: short stalls, often
      {1000, 2 * kMs, 1, 0},           // slower than the rate, evenly
      {50, 7 * kMs, 10, 300 * kMs},    // long stalls under a second
      {60, kMs, 100, 900 * kMs},
  };
  for (const Row& row : rows) {
    TurnSchedule schedule(row.per_second);
    const std::int64_t interval = kSecond / row.per_second;
    int turns = 0;
    int asks = 0;
    std::int64_t last_ask = 0;
    for (std::int64_t now = 0; now < 3 * kSecond; now += row.step_ns) {
      if (++asks % row.stall_every == 0) now += row.stall_ns;
      turns += TurnsAt(schedule, now);
      last_ask = now;
    }
    EXPECT_EQ(turns, last_ask / interval + 1) << row.per_second << " a second";
  }
}

// After a pause or a stall of any length, about a second's worth comes at
// once, and then the turns keep the rate again.
TEST(TurnSchedule, BacklogIsBoundedToASecond) {
  for (const int per_second : {5, 50, 1000, 100000}) {
    TurnSchedule schedule(per_second);
    ASSERT_TRUE(schedule.TakeTurn(0));
    const std::int64_t resumed = 30 * kSecond;
    EXPECT_EQ(TurnsAt(schedule, resumed), per_second + 1) << per_second << " a second";
    EXPECT_GT(schedule.NextTurnNs(), resumed);
    EXPECT_EQ(TurnsAt(schedule, resumed + kSecond), per_second) << per_second << " a second";
  }
}

// Time spent held or stopped is never caught up: after a restart the run
// goes on at its rate from that moment, one turn at once and then one an
// interval, however long the hold or however late the turns were before it.
TEST(TurnSchedule, RestartForgetsTheTimeHeld) {
  struct Row {
    int per_second;
    std::int64_t held_ns;    // from the last turn to the restart
    std::int64_t behind_ns;  // how late the turns were before the hold
  };
  const Row rows[] = {
      {20, 5 * kSecond, 0},
      {20, 100 * kMs, 0},  // shorter than a second: still not made up
      {1000, 30 * kSecond, 0},
      {50, 2 * kSecond, 500 * kMs},  // a backlog before the hold is dropped too
  };
  for (const Row& row : rows) {
    TurnSchedule schedule(row.per_second);
    const std::int64_t interval = kSecond / row.per_second;
    ASSERT_TRUE(schedule.TakeTurn(0));
    ASSERT_FALSE(schedule.TakeTurn(interval - 1));
    const std::int64_t last = interval + row.behind_ns;
    ASSERT_TRUE(schedule.TakeTurn(last));
    const std::int64_t resumed = last + row.held_ns;
    schedule.Restart(resumed);
    EXPECT_EQ(TurnsAt(schedule, resumed), 1) << row.per_second << " a second";
    EXPECT_EQ(schedule.NextTurnNs(), resumed + interval);
    EXPECT_EQ(TurnsAt(schedule, resumed + kSecond), row.per_second);
  }
}

// A schedule that never took a turn starts at its first turn, as before.
TEST(TurnSchedule, RestartBeforeTheFirstTurnChangesNothing) {
  TurnSchedule schedule(100);
  schedule.Restart(5 * kSecond);
  EXPECT_EQ(TurnsAt(schedule, 9 * kSecond), 1);
  EXPECT_EQ(schedule.NextTurnNs(), 9 * kSecond + 10 * kMs);
}

}  // namespace
}  // namespace digipat
