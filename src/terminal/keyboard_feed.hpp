// KeyboardFeed: the bytes a keyboard sends, through its control keys and the key decoder.
#pragma once

#include <cstdint>
#include <span>

#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/keyboard_rules.hpp"

namespace digipat {

// What a platform gives the keyboard feed: its bell, its queue of keys for
// the program, the wake of the program, and what its own control keys do.
class KeyboardFeedHost {
 public:
  virtual void RingBell() = 0;
  // A key for the program: whether it was queued, and whether a full queue
  // asks for a bell.
  virtual TypeAheadQueue::Pushed QueueKey(Key key) = 0;
  // Key events were posted or a key was queued: the program is to look.
  virtual void WakeProgram() = 0;
  // A typed break key set a break (not only ended a pause).
  virtual void OnTypedBreak() {}
  // Ctrl+Z on a keyboard that has it, after the keys typed before it.
  virtual void OnSuspendKey() {}

 protected:
  ~KeyboardFeedHost() = default;
};

// The control keys a keyboard has beside the break (Ctrl+C) and the pause
// (Ctrl+S).
struct KeyboardControls {
  bool suspend = false;  // Ctrl+Z suspends the job; without it Ctrl+Z does nothing
  bool printer = false;  // Ctrl+P is the printer key; without it Ctrl+P is a key
};

// The one way from a keyboard's bytes to the program: each byte is a control
// key (ControlKeyOf) or goes to the decoder; each decoded key is routed under
// the pause rules (RouteDecodedKey) to nothing, the bell or the host's queue.
// A control key first flushes a sequence that the decoder holds, so the keys
// typed before it act before it. A control key posted, a pause ended and a
// key queued each wake the program.
//
// The printer key toggles printer echo; unless that ended a pause it also
// goes to the queue as Ctrl+PrtSc.
//
// Not safe against threads: the thread that reads the keyboard owns it.
class KeyboardFeed {
 public:
  KeyboardFeed(KeyEvents& events, KeyboardFeedHost& host, bool utf8, KeyboardControls controls)
      : events_(events), host_(host), decoder_(utf8), controls_(controls) {}

  void SetPrinterKey(bool on) { controls_.printer = on; }

  // The bytes of one read of the keyboard (Alt+key is taken only from a read
  // of ESC and one key).
  void FeedRead(std::span<const std::uint8_t> bytes);
  // The decoder holds the start of a sequence that more bytes may complete.
  bool Incomplete() const { return decoder_.Incomplete(); }
  // No more bytes are coming for the held sequence (a lone Esc timed out, or
  // the keyboard is gone): it is decoded as it stands and routed.
  void FlushIncomplete();

 private:
  void FeedByte(std::uint8_t byte);
  void PostBreakOrPauseKey(ControlKey key);
  void PostPrinterKey();
  void Dispatch();
  // Offers `key` to the host's queue, ringing for the first of a run of
  // dropped keys; whether it was queued.
  bool QueueForProgram(Key key);

  KeyEvents& events_;
  KeyboardFeedHost& host_;
  KeyDecoder decoder_;
  KeyboardControls controls_;
};

}  // namespace digipat
