// DisplayPace: the turns of a paced run's displays, and when each is shown whole.
#include "terminal/display_pace.hpp"

namespace digipat {

bool ShowsEveryDisplay(int per_second) { return per_second > 0 && per_second <= kFramesPerSecond; }

void DisplayPace::SetRate(int per_second) {
  schedule_ = TurnSchedule(per_second);
  shows_every_display_ = ShowsEveryDisplay(per_second);
}

}  // namespace digipat
