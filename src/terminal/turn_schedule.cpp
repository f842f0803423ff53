// TurnSchedule: when the turns of a paced run come, and how far they may fall behind.
#include "terminal/turn_schedule.hpp"

#include <algorithm>

namespace digipat {

bool TurnSchedule::TakeTurn(std::int64_t now_ns) {
  if (!started_) {
    started_ = true;
    next_turn_ns_ = now_ns + interval_ns_;
    return true;
  }
  if (now_ns < next_turn_ns_) return false;
  next_turn_ns_ = std::max(next_turn_ns_, now_ns - kMaxBacklogNs) + interval_ns_;
  return true;
}

void TurnSchedule::Restart(std::int64_t now_ns) {
  if (started_) next_turn_ns_ = now_ns;
}

}  // namespace digipat
