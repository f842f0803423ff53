// A paced run's turns on the monotonic clock, taken up again after a hold or a stop.
#include "platform/paced_turns.hpp"

#include <ctime>

#include "platform/signal_policy.hpp"
#include "terminal/turn_schedule.hpp"

namespace digipat {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

void PacedTurns::OnHold(bool held) {
  if (!held) pace_.Restart(MonotonicNs());
}

void PacedTurns::FollowContinues(std::int64_t now_ns) {
  if (const unsigned continues = ContinueCount(); continues != continues_seen_) {
    continues_seen_ = continues;
    pace_.Restart(now_ns);
  }
}

}  // namespace digipat
