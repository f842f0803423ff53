// TerminalHost: the ConsoleHost on a terminal (or headless), its streams and waits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "console/output_buffer.hpp"
#include "platform/full_writes.hpp"
#include "platform/keyboard_reader.hpp"
#include "platform/terminal_display.hpp"
#include "runtime/key_events.hpp"
#include "terminal/display_pace.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// Where the console is: the screen goes to standard output's terminal when it
// is one, else to /dev/tty when that opens, through a non-blocking
// descriptor of the program's own; keys come from standard input when it is
// that terminal, else from the tty. Without any terminal, or when TERM is
// unset, empty or "dumb", or names an entry whose cursor addressing is not
// the ANSI one, or when neither stream is a terminal and SIGINT is ignored
// (an asynchronous command of a script), the run is headless:
// standard input and output are byte streams, a terminal among them left in
// its own line mode.
struct ConsoleFiles {
  int screen_fd = -1;      // -1: headless
  int keyboard_fd = -1;    // the terminal the keys are read from
  int opened_tty_fd = -1;  // /dev/tty when this process opened it
  // Standard output's terminal opened anew for the screen (-1: the screen
  // writes to standard output itself, as no descriptor of its own opened).
  int opened_screen_fd = -1;
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // Read from the terminal's entry once the screen is found.
  TerminalCapabilities capabilities{};
};

ConsoleFiles FindConsole();

// The console on a POSIX terminal, or headless: drawing goes to the
// TerminalDisplay (a grid in memory, shown in paced frames when there is a
// terminal), keys come from the KeyboardReader, or from standard input when
// that is not the console. The console stays until the terminal goes away.
//
// The program's thread waits here, on a wake pipe that the signal handlers
// and the keyboard reader write to: for a key (a blocking ReadKey), a key
// event (a pause) or the next turn of a paced run. Everything drawn is shown
// before every wait.
//
// A terminal that is not the console (TERM unset, empty or dumb, or a
// terminal without ANSI cursor addressing) is a stream terminal: in its own
// line mode it has echoed each typed line already, and it turns each line
// feed into CR LF itself, so line ends reach it as LF.
//
// Redirected standard output is written with its status flags left as they
// are: each write waits first in poll() for the output or a key event, and a
// break then gives up the rest. A failed write stops the run at the next poll
// (PostStop), and nothing more is written.
class TerminalHost final : public ConsoleHost, public EventWaiter, private OutputWriter {
 public:
  TerminalHost(KeyEvents& events, const ConsoleFiles& files);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The wake pipe, the signal handlers, raw mode and the keyboard reader.
  // Call once. Returns what failed ("" when all is well); then everything it
  // changed is put back and the host is finished.
  std::string Start();
  // The last screen drawn exactly, the cursor shown below the program's text,
  // colours and settings restored, standard output flushed; then, when the
  // terminal was smaller than the screen at some time in the run, one line
  // on standard error says so. Idempotent.
  void Finish();

  TextSize StartSize() const override { return display_.Grid().Size(); }
  CellPosition StartCursor() const override { return CellPosition{}; }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) override {
    display_.WriteCell(row, column, code, attribute);
  }
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute) override {
    display_.WriteRun(row, column, codes, attribute);
  }
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override {
    display_.ScrollUp(top, bottom, attribute);
  }
  void BlankRect(const TextRect& rect, std::uint8_t attribute) override {
    display_.BlankRect(rect, attribute);
  }
  void PlaceCursor(int row, int column) override { display_.PlaceCursor(row, column); }
  void SetCursorShape(CursorShape shape) override { display_.SetCursorShape(shape); }
  void Bell() override { display_.Bell(); }

  bool KeyWaiting() override;
  Key ReadKey() override;
  void DiscardTypeAhead() override { keyboard_.DiscardTypeAhead(); }

  bool HasConsole() const override { return display_.Present(); }
  bool StdinIsConsole() const override { return files_.stdin_is_console; }
  bool StdoutIsConsole() const override { return files_.stdout_is_console; }
  bool TypedLineShown() const override;

  void WriteStdout(std::span<const std::uint8_t> bytes) override;
  void WriteStderr(std::string_view text) override;
  StdoutState Stdout() const override;
  void Flush() override;
  // The view is drawn only on a terminal that shows the program's output.
  CellGrid* ViewLayer() override {
    return files_.stdout_is_console ? display_.ViewLayer() : nullptr;
  }
  void ViewChanged() override { display_.ViewChanged(); }

  // EventWaiter: shows the screen and waits briefly for a key event.
  void WaitForKeyEvent() override;
  // When a hold ends, a paced run goes on at its rate from then on.
  void OnHold(bool held) override;
  // `per_second` presentations a second on average; 0, as at start: no
  // pacing. At a rate the frames keep up with, every presentation's display
  // is shown whole before the next presentation begins.
  void SetRate(int per_second);
  // Whether a printer is behind the echo, so that Ctrl+P is the printer key.
  void SetPrinterKey(bool on) { keyboard_.SetPrinterKey(on); }
  bool Paced() const override { return pace_.Paced(); }
  // What a write that waits gives up for: a break or a stop. After Start.
  GiveUpWatch GiveUpFor() const { return GiveUpWatch{wake_read_fd_, events_}; }
  // Shows the screen and waits for the turn's deadline or the wake pipe.
  // After a stop and continue the run goes on at its rate from then on: the
  // time stopped is not made up.
  bool WaitForTurn() override;

 private:
  // OutputWriter: standard output's buffer to the descriptor, until it is
  // all out, the write gives up for a break or a stop, or it fails.
  bool WriteOutput(std::span<const std::uint8_t> bytes) override;
  void WriteStdoutBuffer() { stdout_buffer_.Flush(); }
  void BufferStdout(std::span<const std::uint8_t> bytes) { stdout_buffer_.Append(bytes); }
  // A carriage return held back at the end of the bytes so far goes out.
  void ReleaseHeldReturn();
  // Bytes that a stream terminal shows as they are, with CR LF as LF where
  // the terminal adds the CR itself.
  void WriteLineEnds(std::span<const std::uint8_t> bytes);
  void WriteGlyph(std::uint8_t code);
  // Waits for the wake pipe (and `extra_fd` when >= 0); returns true when
  // `extra_fd` is readable. A negative timeout waits without limit.
  bool WaitForWake(int extra_fd, int timeout_ms);
  void WaitForWakeNs(std::int64_t timeout_ns) const;
  void DrainWake() const;
  Key ReadStdinByte();

  KeyEvents& events_;
  ConsoleFiles files_;
  TerminalCapabilities capabilities_;  // read before the display is made
  TerminalDisplay display_;
  KeyboardReader keyboard_;      // rings the display's bell: after it
  DisplayPace pace_;             // on the monotonic clock
  unsigned continues_seen_ = 0;  // ContinueCount() at the pace's last turn
  bool started_ = false;
  bool finished_ = false;
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;

  OutputBuffer stdout_buffer_{*this};
  // Standard output is a stream terminal that adds CR to each LF: a CR
  // before LF is left out, held back while the next byte is not known.
  bool stdout_adds_returns_ = false;
  bool return_held_ = false;
  // Standard output is a terminal that is not the console (a stream
  // terminal): every code but the line ends, the tab and the bell reaches it
  // as its glyph, in UTF-8 when the locale says so, never as a control byte.
  bool stdout_shows_glyphs_ = false;
  bool stdout_utf8_ = false;
  // Standard input is the terminal of standard output, which may echo.
  bool stdin_echoes_to_stdout_ = false;
  int stdout_error_ = 0;  // the errno of the write that failed
  std::array<std::uint8_t, kStdinBufferSize> stdin_buffer_{};
  std::size_t stdin_start_ = 0;
  std::size_t stdin_end_ = 0;
  bool stdin_ended_ = false;
  // Standard input when it is a terminal that line input reads: a
  // descriptor of the program's own, non-blocking, since the terminal drops
  // what it holds when its interrupt key is typed, and a read after poll()
  // said "ready" could then wait for ever; else standard input itself.
  int stdin_fd_ = 0;
  int opened_stdin_fd_ = -1;
};

}  // namespace digipat
