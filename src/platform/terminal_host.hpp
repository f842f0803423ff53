// TerminalHost: the ConsoleHost on a terminal (or headless), tying its parts together.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "platform/console_files.hpp"
#include "platform/full_writes.hpp"
#include "platform/host_streams.hpp"
#include "platform/host_waits.hpp"
#include "platform/keyboard_reader.hpp"
#include "platform/paced_turns.hpp"
#include "platform/terminal_display.hpp"
#include "runtime/key_events.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace digipat {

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
// The standard streams are a HostStdout (a stream terminal's glyphs and line
// ends in its StreamTerminal) and a HostStdin; the waits are on HostWaits,
// and a paced run takes its turns from PacedTurns.
class TerminalHost final : public ConsoleHost, public EventWaiter {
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
  bool TypedLineShown() const override { return stdout_.TypedLineShown(); }

  void WriteStdout(std::span<const std::uint8_t> bytes) override { stdout_.Write(bytes); }
  void WriteStderr(std::string_view text) override { WriteHostStderr(text); }
  StdoutState Stdout() const override { return stdout_.State(); }
  void Flush() override;
  // The view is drawn only on a terminal that shows the program's output.
  CellGrid* ViewLayer() override {
    return files_.stdout_is_console ? display_.ViewLayer() : nullptr;
  }
  void ViewChanged() override { display_.ViewChanged(); }

  // EventWaiter: shows the screen and waits briefly for a key event.
  void WaitForKeyEvent() override;
  // When a hold ends, a paced run goes on at its rate from then on.
  void OnHold(bool held) override { turns_.OnHold(held); }
  // `per_second` presentations a second on average; 0, as at start: no
  // pacing. At a rate the frames keep up with, every presentation's display
  // is shown whole before the next presentation begins.
  void SetRate(int per_second) { turns_.SetRate(per_second); }
  // Whether a printer is behind the echo, so that Ctrl+P is the printer key.
  void SetPrinterKey(bool on) { keyboard_.SetPrinterKey(on); }
  bool Paced() const override { return turns_.Paced(); }
  // What a write that waits gives up for: a break or a stop. After Start.
  GiveUpWatch GiveUpFor() const { return GiveUpWatch{waits_.ReadFd(), events_}; }
  // Shows the screen and waits for the turn's deadline or the wake pipe.
  // After a stop and continue the run goes on at its rate from then on: the
  // time stopped is not made up.
  bool WaitForTurn() override;

 private:
  // Standard input's next byte, or its end; waits for it as ReadKey does.
  Key ReadStdinByte();

  KeyEvents& events_;
  ConsoleFiles files_;
  TerminalCapabilities capabilities_;  // read before the display is made
  HostWaits waits_;
  TerminalDisplay display_;
  KeyboardReader keyboard_;  // rings the display's bell: after it
  PacedTurns turns_;
  bool started_ = false;
  bool finished_ = false;
  HostStdout stdout_;
  HostStdin stdin_;
};

}  // namespace digipat
