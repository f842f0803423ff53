// PageHost and the page's requests: hold, resume, step and stop, and the hold told to the page.
#include "platform/web/page_calls.hpp"
#include "platform/web/page_host.hpp"

namespace digipat {

bool PageHost::Hold() {
  if (ended_) return false;
  if (events_.PostPauseNeutralKey()) return false;  // held, or about to be
  events_.PostPauseKey();
  return true;
}

bool PageHost::Resume() {
  if (ended_) return false;
  if (stepping_) {  // the hold ends with the step's display
    stepping_ = false;
    TellHeld(false);
    return true;
  }
  if (!events_.PostPauseNeutralKey()) return false;
  events_.PostOrdinaryKey();
  return true;
}

bool PageHost::Step() {
  if (ended_) return false;
  if (!held_ || stepping_ || !events_.Paused()) return false;
  stepping_ = true;
  events_.PostOrdinaryKey();
  return true;
}

bool PageHost::Stop() {
  if (ended_) return false;
  if (events_.Stopping() || break_after_hold_) return false;
  stepping_ = false;
  if (!events_.PostPauseNeutralKey()) {
    events_.PostBreak();
    return true;
  }
  // A break while held, or about to be, would only end the hold: the hold
  // ends first, and the break follows.
  break_after_hold_ = true;
  if (events_.Paused()) events_.PostOrdinaryKey();
  return true;
}

void PageHost::OnHold(bool held) {
  if (break_after_hold_) {
    if (held) {
      events_.PostOrdinaryKey();  // a stop asked for before the hold began
      return;
    }
    break_after_hold_ = false;
    events_.PostBreak();
  }
  if (!held) RestartPace();
  if (stepping_) {
    if (!held) return;  // the step's own resume: held still, for the page
    stepping_ = false;  // held again after the step's display
    // The page knows it held all along; it is told that the step is done.
    TellPageHeld(true);
    return;
  }
  TellHeld(held);
}

void PageHost::TellHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  TellPageHeld(held);
}

}  // namespace digipat
