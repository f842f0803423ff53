// A paced run's turns on the monotonic clock, taken up again after a hold or a stop.
#pragma once

#include <cstdint>

#include "terminal/display_pace.hpp"

namespace digipat {

// The monotonic clock in nanoseconds, which a paced run's deadlines are on.
std::int64_t MonotonicNs();

// The DisplayPace of a run on the terminal, on the monotonic clock. After a
// hold, or a stop and continue, the run goes on at its rate from then on: the
// time held or stopped is not made up.
class PacedTurns {
 public:
  // `per_second` presentations a second on average; 0, as at start: no
  // pacing.
  void SetRate(int per_second) { pace_.SetRate(per_second); }
  bool Paced() const { return pace_.Paced(); }
  // When a hold ends, a paced run goes on at its rate from then on.
  void OnHold(bool held);

  // As DisplayPace::TakeTurn, at `now_ns`, after taking up the rate again
  // from `now_ns` when the process has been continued since the last turn.
  template <typename ShowFrame>
  bool TakeTurn(std::int64_t now_ns, ShowFrame&& show_frame) {
    FollowContinues(now_ns);
    return pace_.TakeTurn(now_ns, show_frame);
  }
  std::int64_t NextTurnNs() const { return pace_.NextTurnNs(); }

 private:
  void FollowContinues(std::int64_t now_ns);

  DisplayPace pace_;             // on the monotonic clock
  unsigned continues_seen_ = 0;  // ContinueCount() at the pace's last turn
};

}  // namespace digipat
