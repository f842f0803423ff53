// The keyboard's control keys and the type-ahead queue, apart from how keys are read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/ring_queue.hpp"

namespace digipat {

// What a byte typed on the terminal does before the key decoder sees it.
// Ctrl+C stands for Ctrl+Break, Ctrl+S for the pause key; Ctrl+Z suspends
// the job; with a printer behind the echo, Ctrl+P is the printer key
// (Ctrl+PrtSc). Every other byte goes to the decoder.
enum class ControlKey : std::uint8_t { kNone, kBreak, kPause, kSuspend, kPrinter };
ControlKey ControlKeyOf(std::uint8_t byte, bool printer_key);

// How long a lone ESC waits for the rest of a sequence before the decoder is
// told that it is the Esc key alone.
inline constexpr int kLoneEscapeTimeoutMs = 50;

// Posts the break or the pause key (`key` is one of them) to `events`.
// Returns true when it set a break (the break key, not ending a pause).
bool PostBreakOrPause(ControlKey key, KeyEvents& events);

// The view's step key: while the view follows the presentations and a pause
// holds the run, it steps one presentation.
inline constexpr Key kStepKey = Key::Character('.');

// What becomes of a decoded key, the pause rules applied first: Ins while
// paused is consumed and the pause goes on; with steps on, the step key
// while paused steps (and is consumed); any other key ends a pause and is
// consumed; a key the decoder refused rings the bell; the rest are for the
// program.
enum class KeyFate : std::uint8_t { kConsumed, kStepped, kEndedPause, kRefused, kForProgram };
KeyFate RouteDecodedKey(const DecodedKey& decoded, KeyEvents& events);

// The keys typed ahead for the program, oldest first. A full queue keeps the
// oldest keys and drops the new one; the first of each run of dropped keys
// asks for a bell. Not safe against threads: its owner holds the lock.
class TypeAheadQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;

  struct Pushed {
    bool queued;
    bool bell;  // the first key of a run of dropped ones
  };
  Pushed Push(Key key);
  // Takes the oldest key; false when none is queued.
  bool Pop(Key& key) { return keys_.Pop(key); }
  void Clear() { keys_.Clear(); }
  bool Empty() const { return keys_.Empty(); }
  std::size_t Size() const { return keys_.Size(); }

 private:
  RingQueue<Key, kCapacity> keys_;
  bool dropping_ = false;
};

}  // namespace digipat
