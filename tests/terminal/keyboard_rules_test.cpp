// The keyboard's control keys, the pause rules of decoded keys and the type-ahead queue.
#include "terminal/keyboard_rules.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "console/control_codes.hpp"

namespace digipat {
namespace {

TEST(ControlKeyOf, ControlBytesAndThePrinterKey) {
  struct Row {
    std::uint8_t byte;
    bool printer_key;
    ControlKey expected;
  };
  // In these rows the printer flag matters only for Ctrl+P: with a printer it is kPrinter, without
  // one it is no control key. 'C' - '@' is 67 - 64 = 3, the byte of Ctrl+C. 0x83 is that byte with
  // the top bit set, and it must not be taken for a break.
  const Row rows[] = {
      {kCtrlC, false, ControlKey::kBreak},    {kCtrlS, false, ControlKey::kPause},
      {kCtrlZ, false, ControlKey::kSuspend},  {kCtrlP, true, ControlKey::kPrinter},
      {kCtrlP, false, ControlKey::kNone},     {kCtrlC, true, ControlKey::kBreak},
      {kCtrlQ, false, ControlKey::kNone},     {kEscape, true, ControlKey::kNone},
      {kBackspace, true, ControlKey::kNone},  {'c', false, ControlKey::kNone},
      {'C' - '@', false, ControlKey::kBreak}, {0x83, true, ControlKey::kNone},
  };
  for (const Row& row : rows) {
    // int{} makes the byte print as a number; a std::uint8_t would print as a character.
    EXPECT_EQ(ControlKeyOf(row.byte, row.printer_key), row.expected)
        << "byte " << int{row.byte} << (row.printer_key ? " with" : " without") << " a printer";
  }
}

// The remainder keeps the code within a byte: keys 0 and 256 would look the same.
Key NumberedKey(std::size_t n) { return Key::Character(static_cast<std::uint8_t>(n % 256)); }

TEST(TypeAheadQueue, KeepsTheOldestKeysInOrderAndRingsOncePerRunOfDrops) {
  TypeAheadQueue queue;
  // Fills the queue exactly: the last place must still be usable, and without a bell.
  for (std::size_t n = 0; n < TypeAheadQueue::kCapacity; ++n) {
    const TypeAheadQueue::Pushed pushed = queue.Push(NumberedKey(n));
    ASSERT_TRUE(pushed.queued) << n;
    ASSERT_FALSE(pushed.bell) << n;
  }
  // The new key is the one dropped, not the oldest. Only the first drop in a row rings, so y is
  // lost silently.
  const TypeAheadQueue::Pushed first_drop = queue.Push(Key::Character('x'));
  EXPECT_FALSE(first_drop.queued);
  EXPECT_TRUE(first_drop.bell);
  const TypeAheadQueue::Pushed second_drop = queue.Push(Key::Character('y'));
  EXPECT_FALSE(second_drop.queued);
  EXPECT_FALSE(second_drop.bell);

  Key key;
  // Taking one key frees one place. z fills it and ends the run of drops, so w, dropped next,
  // rings the bell again.
  ASSERT_TRUE(queue.Pop(key));
  EXPECT_EQ(key, NumberedKey(0));
  EXPECT_TRUE(queue.Push(Key::Character('z')).queued);  // room again ends the run
  EXPECT_TRUE(queue.Push(Key::Character('w')).bell);    // a new run rings again

  // Starts at 1 because key 0 was taken above. The dropped x, y and w must not turn up among these
  // keys or after z.
  for (std::size_t n = 1; n < TypeAheadQueue::kCapacity; ++n) {
    ASSERT_TRUE(queue.Pop(key));
    ASSERT_EQ(key, NumberedKey(n)) << n;
  }
  ASSERT_TRUE(queue.Pop(key));
  EXPECT_EQ(key, Key::Character('z'));  // after the wrap, behind the first keys
  EXPECT_FALSE(queue.Pop(key));
}

TEST(TypeAheadQueue, ClearDropsEveryKey) {
  TypeAheadQueue queue;
  queue.Push(Key::Character('a'));
  queue.Push(Key::Named(NamedKey::kInsert));
  queue.Clear();
  Key key;
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.Pop(key));
  // A cleared queue must go on working: b has to come out first, with neither a nor Ins before it.
  queue.Push(Key::Character('b'));
  ASSERT_TRUE(queue.Pop(key));
  EXPECT_EQ(key, Key::Character('b'));
}

// The pause rules come before the decoder's refusal and the queue: Ins keeps
// a pause, any other key (a refused one too) ends it and is consumed.
// Only the break key that sets a break says so: in a hold it only resumes.
TEST(PostBreakOrPause, SaysWhetherABreakWasSet) {
  const struct {
    bool paused;
    ControlKey key;
    bool set_a_break;
  } cases[] = {
      {false, ControlKey::kBreak, true},
      {true, ControlKey::kBreak, false},
      {false, ControlKey::kPause, false},
  };
  for (const auto& c : cases) {
    KeyEvents events;
    if (c.paused) events.PostPauseKey();
    EXPECT_EQ(PostBreakOrPause(c.key, events), c.set_a_break) << c.paused;
  }
}

// The pause rules come before the decoder's refusal and the queue: Ins keeps
// a pause, any other key (a refused one too) ends it and is consumed.
TEST(RouteDecodedKey, PauseRulesFirstThenRefusalThenTheProgram) {
  const DecodedKey letter{DecodedKey::Kind::kKey, Key::Character('a')};
  // Ins is the one key whose fate under a pause differs from the letter's; without a pause both go
  // to the program.
  const DecodedKey insert{DecodedKey::Kind::kKey, Key::Named(NamedKey::kInsert)};
  const DecodedKey refused{DecodedKey::Kind::kRefused, Key{}};
  const struct {
    bool paused;
    DecodedKey key;
    KeyFate fate;
  } cases[] = {
      {false, letter, KeyFate::kForProgram}, {false, insert, KeyFate::kForProgram},
      {false, refused, KeyFate::kRefused},   {true, insert, KeyFate::kConsumed},
      {true, letter, KeyFate::kEndedPause},  {true, refused, KeyFate::kEndedPause},
  };
  for (const auto& c : cases) {
    // Each case gets its own events, so a pause left standing by the Ins case cannot reach the
    // next one.
    KeyEvents events;
    if (c.paused) PostBreakOrPause(ControlKey::kPause, events);
    EXPECT_EQ(RouteDecodedKey(c.key, events), c.fate) << c.paused;
  }
}

// The step key steps only while the view takes steps and a pause holds the
// run; then it is consumed. Otherwise it is a key like any other: it ends a
// pause, or it goes to the program.
TEST(RouteDecodedKey, StepKeyStepsOnlyWithStepsOnWhilePaused) {
  const DecodedKey dot{DecodedKey::Kind::kKey, Key::Character('.')};
  const struct {
    bool steps;
    bool paused;
    KeyFate fate;
  } cases[] = {
      {true, true, KeyFate::kStepped},
      {true, false, KeyFate::kForProgram},
      {false, true, KeyFate::kEndedPause},
      {false, false, KeyFate::kForProgram},
  };
  for (const auto& c : cases) {
    KeyEvents events;
    events.SetSteps(c.steps);
    if (c.paused) PostBreakOrPause(ControlKey::kPause, events);
    EXPECT_EQ(RouteDecodedKey(dot, events), c.fate) << c.steps << c.paused;
    EXPECT_EQ(events.Attention(), c.paused) << c.steps << c.paused;
  }
}

}  // namespace
}  // namespace digipat
