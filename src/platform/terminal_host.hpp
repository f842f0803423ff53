// TerminalHost: the ConsoleHost on a terminal (or headless), the keyboard reader.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "platform/key_decoder.hpp"
#include "platform/terminal_renderer.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

// Where the console is: the screen goes to standard output when it is a
// terminal, else to /dev/tty when that opens; keys come from standard input
// when it is that terminal, else from the tty. Without any terminal, or when
// TERM is unset, empty or "dumb", the run is headless: standard input and
// output are byte streams, a terminal among them left in its own line mode.
struct ConsoleFiles {
  int screen_fd = -1;      // -1: headless
  int keyboard_fd = -1;    // the terminal the keys are read from
  int opened_tty_fd = -1;  // /dev/tty when this process opened it
  bool stdin_is_console = false;
  bool stdout_is_console = false;
};

ConsoleFiles FindConsole();

// The console on a POSIX terminal, drawn with ANSI/VT sequences, or headless
// (a grid in memory, standard input and output as byte streams).
//
// Drawing only changes the grid; frames go to the terminal at most about 60
// times a second while the program computes, and in full before every wait
// (a blocking ReadKey, Flush, a pause, the end). A reader thread decodes the
// keyboard: Ctrl+C posts a break, Ctrl+S the pause key, any other key ends a
// pause or is queued for ReadKey; Ctrl+Z suspends the job. With a printer,
// Ctrl+P is the printer key (Ctrl+PrtSc): it toggles printer echo and goes on
// as that key. A keyboard that reads end of file or
// fails is a terminal gone away: the run stops as after a hang-up (kHangUp), unless hang-ups are
// ignored.
//
// Redirected standard output is written without blocking: a write that
// cannot go on waits in poll() for the output or a key event, and a break
// then gives up the rest. A failed write stops the run at the next poll
// (PostStop), and nothing more is written.
class TerminalHost final : public ConsoleHost, public EventWaiter {
 public:
  TerminalHost(KeyEvents& events, ConsoleFiles files);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The wake pipe, the signal handlers, raw mode and the keyboard reader.
  // Call once. Returns what failed ("" when all is well); then everything it
  // changed is put back and the host is finished.
  std::string Start();
  // The last screen drawn exactly, the cursor shown below the program's text,
  // colours and settings restored, standard output flushed; then, when the
  // terminal was smaller than the screen at start, one line on standard
  // error says so. Idempotent.
  void Finish();

  TextSize StartSize() const override { return grid_.Size(); }
  CellPosition StartCursor() const override { return CellPosition{}; }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) override;
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void BlankRect(int top, int left, int bottom, int right, std::uint8_t attribute) override;
  void PlaceCursor(int row, int column) override;
  void SetCursorShape(CursorShape shape) override;
  void Bell() override;

  bool KeyWaiting() override;
  Key ReadKey() override;
  void DiscardTypeAhead() override;

  // The console stays until the terminal goes away.
  bool HasConsole() const override {
    return files_.screen_fd >= 0 && !terminal_lost_.load() && !keyboard_ended_.load();
  }
  bool StdinIsConsole() const override { return files_.stdin_is_console; }
  bool StdoutIsConsole() const override { return files_.stdout_is_console; }

  void WriteStdout(std::span<const std::uint8_t> bytes) override;
  void WriteStderr(std::string_view text) override;
  StdoutState Stdout() const override;
  void Flush() override;

  // EventWaiter: shows the screen and waits briefly for a key event.
  void WaitForKeyEvent() override;
  // At most `per_second` presentations a second; 0, as at start: no pacing.
  void SetRate(int per_second);
  // Whether a printer is behind the echo, so that Ctrl+P is the printer key.
  void SetPrinterKey(bool on) { printer_key_ = on; }
  bool Paced() const override { return turn_interval_ns_ > 0; }
  // Shows the screen and waits for the turn's deadline or the wake pipe.
  bool WaitForTurn() override;

  // The grid as the program drew it.
  const CellGrid& Grid() const { return grid_; }

 private:
  static constexpr std::size_t kTypeAheadCapacity = 4096;
  static constexpr std::size_t kStdoutBufferSize = 4096;
  static constexpr std::size_t kStdinBufferSize = 4096;

  enum class WriteEnd : std::uint8_t { kWritten, kFailed, kGivenUp };

  std::string StartKeyboard();
  void ReportSmallTerminal();
  void BeforeClear();
  void Changed();
  bool FrameDue(long interval_ns) const;
  int LowestTextRow() const;
  void DrawFrame();
  void WriteToTerminal(std::string_view bytes);
  void FlushStdout();
  // Writes all of `bytes` to `fd`. While it would block, waits for it and,
  // when `may_give_up`, for the wake pipe: a pending break or stop then gives
  // up the rest. errno tells the cause of kFailed.
  WriteEnd WriteFully(int fd, std::span<const std::uint8_t> bytes, bool may_give_up);
  // Waits for the wake pipe (and `extra_fd` when >= 0); returns true when
  // `extra_fd` is readable. A negative timeout waits without limit.
  bool WaitForWake(int extra_fd, int timeout_ms);
  void WaitForWakeNs(std::int64_t timeout_ns) const;
  void DrainWake() const;
  void WakeProgram() const;
  Key ReadStdinByte();

  void ReaderLoop();
  void KeyboardGone();
  void FeedKeyboard(std::span<const std::uint8_t> bytes);
  void PostControlKey(std::uint8_t byte);
  void PostPrinterKey();
  void Dispatch();
  // Queues a key for ReadKey; false when the queue is full and it is dropped.
  bool Queue(Key key);
  bool PopKey(Key& key);

  KeyEvents& events_;
  ConsoleFiles files_;
  TextSize start_terminal_size_{80, 25};
  CellGrid grid_;
  CellPosition cursor_{};
  CursorShape shape_ = CursorShape::kHidden;
  std::optional<TerminalRenderer> renderer_;
  bool dirty_ = true;
  timespec last_frame_{};
  int shown_text_row_ = 0;  // the lowest terminal row with text, as last drawn
  bool printer_key_ = false;
  std::int64_t turn_interval_ns_ = 0;
  std::int64_t next_turn_ns_ = 0;  // on the monotonic clock
  bool started_ = false;
  bool finished_ = false;
  std::atomic<bool> terminal_lost_{false};  // a write to it failed (the bell rings from the reader)
  std::atomic<bool> keyboard_ended_{false};

  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  int stop_read_fd_ = -1;
  int stop_write_fd_ = -1;
  std::thread reader_;
  KeyDecoder decoder_;

  std::mutex queue_mutex_;
  std::array<Key, kTypeAheadCapacity> queue_{};
  std::size_t queue_head_ = 0;
  std::size_t queue_count_ = 0;
  bool dropping_keys_ = false;

  std::array<std::uint8_t, kStdoutBufferSize> stdout_buffer_{};
  std::size_t stdout_length_ = 0;
  int stdout_error_ = 0;  // the errno of the write that failed
  bool stdout_given_up_ = false;
  std::array<std::uint8_t, kStdinBufferSize> stdin_buffer_{};
  std::size_t stdin_start_ = 0;
  std::size_t stdin_end_ = 0;
  bool stdin_ended_ = false;
};

}  // namespace digipat
