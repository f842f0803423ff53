// DisplayPace: the turns of a paced run's displays, and when each is shown whole.
#pragma once

#include <cstdint>

#include "terminal/turn_schedule.hpp"

namespace digipat {

// The most frames a second that a screen is sent while the program computes.
inline constexpr int kFramesPerSecond = 60;

// Whether at `per_second` displays a second (0: unpaced) every display is
// shown whole: at rates the frames keep up with, 1 to kFramesPerSecond.
bool ShowsEveryDisplay(int per_second);

// The pace of a run's displays: a TurnSchedule whose turns come at the clear
// that begins each display. At a rate where every display is shown whole, a
// turn first shows the finished display before it, however late the turn or
// the last frame. The rate may be set at any time, also during a run that
// began unpaced: the next turn starts the schedule, as at a run's start.
class DisplayPace {
 public:
  DisplayPace() = default;  // unpaced

  // `per_second` displays a second from the next turn on; 0: unpaced.
  void SetRate(int per_second);
  bool Paced() const { return schedule_.Paced(); }

  // Whether the next display's turn has come at `now_ns`; when it has, it is
  // taken, and `show_frame` (everything drawn so far, to the screen) is
  // called first at a rate where every display is shown whole.
  template <typename ShowFrame>
  bool TakeTurn(std::int64_t now_ns, ShowFrame&& show_frame) {
    if (!schedule_.TakeTurn(now_ns)) return false;
    if (shows_every_display_) show_frame();
    return true;
  }
  // After a hold, a stop or a hidden page: on at the rate from `now_ns`.
  void Restart(std::int64_t now_ns) { schedule_.Restart(now_ns); }
  std::int64_t NextTurnNs() const { return schedule_.NextTurnNs(); }

 private:
  TurnSchedule schedule_;
  bool shows_every_display_ = false;
};

}  // namespace digipat
