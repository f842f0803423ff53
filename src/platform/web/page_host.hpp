// PageHost: the ConsoleHost of the page, its keyboard, frames and waits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/keyboard_rules.hpp"
#include "terminal/terminal_renderer.hpp"
#include "terminal/turn_schedule.hpp"

namespace digipat {

// The most frames a second that the page's terminal is sent while the
// program computes.
inline constexpr int kPageFramesPerSecond = 60;
// How often a run that started unpaced lets the browser in, with a frame:
// each time the browser lays out and paints the page, which costs about a
// third of the computing between two frames at the full frame rate.
inline constexpr int kUnpacedFramesPerSecond = 30;
// The most key bytes the page hands over in one call.
inline constexpr std::size_t kPageKeyChunk = 1024;

// The console in a web page: the program draws an 80 by 25 grid, whose frames
// go to the page's terminal as bytes; the keys are the bytes the terminal
// sends, decoded under the same rules as on a POSIX terminal (Ctrl+C breaks,
// Ctrl+S pauses, a lone Esc is timed out), with no Ctrl+Z and no printer key.
// The page has no standard streams: the terminal is the console.
//
// The program runs on the browser's own thread, so every wait suspends it
// (the browser paints and delivers keys meanwhile), and an unpaced run lets
// the browser in about 30 times a second as well.
//
// The page may change the pace at any time. A run that starts paced waits
// for its turns in its line hook, as on a terminal; a run that starts unpaced
// keeps the lean hook of an unpaced run, and a rate set during it is kept at
// the clear of most of the screen that begins each display, after the whole
// display before it has been shown.
class PageHost final : public ConsoleHost, public EventWaiter {
 public:
  // At the page's rate as it stands (the page may change it at any time).
  explicit PageHost(KeyEvents& events);
  ~PageHost() override;
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // The bytes of one input event of the terminal (UTF-8).
  void TakeKeys(std::span<const std::uint8_t> bytes);
  // `per_second` displays a second on average; 0: as fast as it can.
  void SetRate(int per_second);
  // The host of the run under way, the one the page's keys and rate go to;
  // null between runs.
  static PageHost* Current() { return current_; }

  TextSize StartSize() const override { return grid_.Size(); }
  CellPosition StartCursor() const override { return CellPosition{}; }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) override;
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void BlankRect(const TextRect& rect, std::uint8_t attribute) override;
  void PlaceCursor(int row, int column) override;
  void SetCursorShape(CursorShape shape) override;
  void Bell() override;

  bool KeyWaiting() override;
  Key ReadKey() override;
  void DiscardTypeAhead() override { queue_.Clear(); }

  bool HasConsole() const override { return true; }
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }

  // The page has no standard output; a report goes to the page's status line.
  void WriteStdout(std::span<const std::uint8_t> /*bytes*/) override {}
  void WriteStderr(std::string_view text) override;
  void Flush() override { DrawFrame(); }

  // EventWaiter: shows the screen and lets the browser deliver keys.
  void WaitForKeyEvent() override;
  // Whether the page's rate was set when the run started; at rate 0 every
  // turn has come.
  bool Paced() const override { return paced_run_; }
  bool WaitForTurn() override;

 private:
  void Changed();
  // The browser gets its turn when a frame interval has passed.
  void YieldIfDue();
  // In a run that started unpaced: waits for the turn of the display that a
  // clear begins, and holds a pause that is asked for meanwhile.
  void WaitForDisplayTurn();
  void DrawFrame();
  // Suspends for `timeout_ms` at most (negative: until keys arrive), then
  // times out a lone Esc that has waited long enough.
  void Sleep(double timeout_ms);
  void FeedKey(std::uint8_t byte);
  void PostControlKey(ControlKey key);
  void Dispatch();
  void ExpireEscape();

  static PageHost* current_;

  KeyEvents& events_;
  CellGrid grid_;
  TerminalRenderer renderer_;
  CellPosition cursor_{};
  CursorShape shape_ = CursorShape::kHidden;
  bool dirty_ = true;
  double last_yield_ms_ = 0;
  double yield_interval_ms_ = 0;
  int calls_unclocked_ = 0;  // calls of YieldIfDue since the clock was read
  double last_frame_ms_ = 0;
  TurnSchedule schedule_;
  bool paced_run_ = false;
  bool show_every_display_ = false;
  KeyDecoder decoder_;
  TypeAheadQueue queue_;
  double escape_deadline_ms_ = 0;  // while the decoder holds an incomplete sequence
};

// The page's side of a run: the page is told that a run starts and that it
// has ended with `status`.
void TellPageRunStarted();
void TellPageRunEnded(int status);
// Suspends the program for `timeout_ms` at most (negative: until the page
// wakes it, after keys or a request of its own).
void SuspendForPage(double timeout_ms);

}  // namespace digipat
