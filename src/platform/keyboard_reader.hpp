// KeyboardReader: the keyboard's thread, its control keys and the key queue.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "terminal/keyboard_feed.hpp"
#include "terminal/keyboard_rules.hpp"

namespace digipat {

class TerminalDisplay;

// Reads the terminal's keyboard on a thread of its own, in raw mode, and acts
// on its control keys (ControlKeyOf): a break, the pause key, a suspended job,
// or the printer key, which toggles printer echo and goes on as that key. Any
// other key ends a pause or, when keys are queued, is queued for the program
// (a full queue drops it with a bell); a key that the
// decoder refuses rings the bell. Every key event writes a byte to the wake
// pipe. A keyboard that reads end of file or fails is a terminal gone away:
// the run stops as after a hang-up (kHangUp); when hang-ups are ignored the
// display is told that the terminal is gone and the keyboard reads as ended.
//
// The queue's operations are for the program's thread, and safe against the
// reader.
class KeyboardReader : private KeyboardFeedHost {
 public:
  // `queue_keys`: standard input is the console, so keys are queued; else line
  // input reads standard input and the keys only post events.
  KeyboardReader(KeyEvents& events, TerminalDisplay& display, int keyboard_fd, bool queue_keys,
                 bool utf8);
  ~KeyboardReader();
  KeyboardReader(const KeyboardReader&) = delete;
  KeyboardReader& operator=(const KeyboardReader&) = delete;

  // Whether a printer is behind the echo, so that Ctrl+P is the printer key.
  // Before Start.
  void SetPrinterKey(bool on) { feed_.SetPrinterKey(on); }
  // Raw mode and the reader thread, which wakes the program through
  // `wake_fd`. Returns what failed ("" when all is well).
  std::string Start(int wake_fd);
  // Ends the thread and waits for it. Idempotent.
  void Stop();

  // A key is queued, or the keyboard has ended.
  bool KeyWaiting();
  // Takes the oldest queued key; false when none is queued.
  bool PopKey(Key& key);
  // Drops the keys typed so far, those the terminal holds too.
  void DiscardTypeAhead();
  // The terminal went away while hang-ups are ignored: no key comes any more.
  bool Ended() const { return ended_.load(); }

 private:
  static void* RunReader(void* reader);
  // Starts the reader thread on a stack of its own size; the error number,
  // 0 when it runs.
  int StartThread();
  void ReaderLoop();
  // One wait for the keyboard and what came; false when the reader ends.
  bool WaitAndRead(std::span<std::uint8_t> bytes);
  bool ReadKeys(short events, std::span<std::uint8_t> bytes);
  void KeyboardGone();

  // KeyboardFeedHost, on the reader thread.
  void RingBell() override;
  // Under the queue's lock; nothing is queued while line input reads
  // standard input.
  TypeAheadQueue::Pushed QueueKey(Key key) override;
  void WakeProgram() override;
  void OnTypedBreak() override;
  void OnSuspendKey() override;

  KeyEvents& events_;
  TerminalDisplay& display_;
  const int keyboard_fd_;
  const bool queue_keys_;
  int wake_fd_ = -1;
  int stop_read_fd_ = -1;
  int stop_write_fd_ = -1;
  pthread_t thread_{};
  bool running_ = false;  // the thread was started and not yet joined
  KeyboardFeed feed_;     // the reader thread's
  std::atomic<bool> ended_{false};

  std::mutex queue_mutex_;
  TypeAheadQueue queue_;
};

}  // namespace digipat
