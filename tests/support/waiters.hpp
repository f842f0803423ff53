// NoWait: an event waiter that returns at once.
#pragma once

#include "runtime/key_events.hpp"

namespace digipat::testing {

// A waiter that returns at once, for runs that are never paused.
class NoWait final : public EventWaiter {
 public:
  void WaitForKeyEvent() override {}
};

}  // namespace digipat::testing
