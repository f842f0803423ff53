// TurnSchedule: when the turns of a paced run come, and how far they may fall behind.
#pragma once

#include <cstdint>

namespace digipat {

// The unit of every time of the terminal's clock, the schedule's and the frames'.
inline constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The turns of a paced run: `per_second` of them a second on average, from
// the first turn on. A late turn is made up by the turns after it, which
// come at once until the run is back on its schedule; but the schedule
// never falls more than kMaxBacklogNs behind, so that after a long stall the
// run hurries through about a second's worth and no more. Time that the run
// spent held or stopped is not a stall: `Restart` forgets it.
// Times are nanoseconds on a monotonic clock. Touches no clock itself.
class TurnSchedule {
 public:
  static constexpr std::int64_t kMaxBacklogNs = kNanosecondsPerSecond;

  TurnSchedule() = default;
  // 0: no pacing.
  explicit TurnSchedule(int per_second)
      : interval_ns_(per_second > 0 ? kNanosecondsPerSecond / per_second : 0) {}

  bool Paced() const { return interval_ns_ > 0; }
  // Whether a turn has come at `now_ns`; when it has, it is taken. The first
  // call always takes a turn and starts the schedule.
  bool TakeTurn(std::int64_t now_ns);
  // After a hold, a stop or a hidden page: the run goes on at its rate from
  // `now_ns`, with no backlog. The next turn comes at `now_ns`, the ones after
  // it an interval apart. Does nothing to a schedule not yet started.
  void Restart(std::int64_t now_ns);
  // When the next turn comes.
  std::int64_t NextTurnNs() const { return next_turn_ns_; }

 private:
  std::int64_t interval_ns_ = 0;
  std::int64_t next_turn_ns_ = 0;
  bool started_ = false;
};

}  // namespace digipat
