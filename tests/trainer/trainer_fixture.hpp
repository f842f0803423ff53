#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "random/random_generator.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"
#include "trainer/trainer.hpp"

namespace digipat::testing {

class NoWait final : public EventWaiter {
 public:
  void WaitForKeyEvent() override {}
};

// A trainer with its own state, generator and line hook.
struct TrainerFixture {
  explicit TrainerFixture(std::int16_t seed = 0) { generator.ReseedFromInteger(seed); }

  KeyEvents events;
  NoWait waiter;
  LineHook hook{events, waiter};
  TrainerState state;
  RandomGenerator generator;
  Trainer trainer{state, generator, hook};
};

// Records every line the hook runs.
class LineRecorder final : public LineTraceSink {
 public:
  void TraceLine(std::uint16_t line) override { lines.push_back(line); }
  std::vector<std::uint16_t> lines;
};

}  // namespace digipat::testing
