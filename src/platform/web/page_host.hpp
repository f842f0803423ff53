// PageHost: the ConsoleHost of the page, its keyboard, frames and waits.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "platform/web/page_panel.hpp"
#include "runtime/key_events.hpp"
#include "terminal/display_grid.hpp"
#include "terminal/display_pace.hpp"
#include "terminal/keyboard_feed.hpp"
#include "terminal/keyboard_rules.hpp"
#include "terminal/terminal_renderer.hpp"
#include "trainer/presentation_observer.hpp"

namespace digipat {

// How often an unpaced run lets the browser in, with a frame:
// each time the browser lays out and paints the page, which costs about a
// third of the computing between two frames at the full frame rate.
inline constexpr int kUnpacedFramesPerSecond = 30;
// A wake-up this much later than asked for means that the page was frozen or
// hidden: the time is not made up.
inline constexpr double kPageFrozenGapMs = 1000;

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
// The page may change the pace at any time, so every run keeps the lean line
// hook of an unpaced run (to the program the page is never paced), and the
// host itself keeps the rate: at the clear of most of the screen that begins
// each display, after the whole display before it has been shown.
//
// While a presentation's display is drawn, the page's terminal gets no frame
// and the browser no turn: both come between two displays, so that every
// frame, and every hold, shows whole displays, and the panel (which the host
// observes the presentations for) is handed the one shown with its frame.
//
// The page may hold the run, resume it, step it one presentation while it
// is held and stop it; the host tells the page as a hold begins and ends.
class PageHost final : public ConsoleHost,
                       public EventWaiter,
                       public PresentationObserver,
                       private DisplayScreen,
                       private KeyboardFeedHost {
 public:
  // At the page's rate as it stands (the page may change it at any time).
  PageHost(KeyEvents& events, PagePanel& panel);
  ~PageHost() override;
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // The bytes of one input event of the terminal (UTF-8).
  void TakeKeys(std::span<const std::uint8_t> bytes);
  // `per_second` displays a second on average; 0: as fast as it can.
  void SetRate(int per_second);
  // The page's requests, each true when it applies now: a hold (as Ctrl+S),
  // its end, one presentation while held (held again after its display), and
  // a break (as Ctrl+C; while held, the hold ends and the run breaks). None
  // applies once the run shows its ending. (With OnHold: page_requests.cpp.)
  bool Hold();
  bool Resume();
  bool Step();
  bool Stop();
  // After a hold, or a hidden or frozen page: a paced run goes on from now,
  // at its rate. (While the page is hidden, a paced run takes no turn.)
  void RestartPace();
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
  void OnHold(bool held) override;

  // PresentationObserver: the panel's, and where a display is whole.
  void OnSeed(std::int16_t seed) override;
  void OnPresentation(const PresentationRecord& record) override;
  void OnTrained(const TrainerState& trained) override { panel_.OnTrained(trained); }
  void OnEnded(ErrorCode reason) override {
    ending_ = reason;
    ended_ = true;
  }
  // Why the run ended, as OnEnded was told (0: normally, or not yet).
  ErrorCode Ending() const { return ending_; }

 private:
  // DisplayScreen: a change may let the browser in; the clear that begins a
  // display waits for its turn.
  void GridChanged() override;
  void DisplayBegins() override;
  // Whether a frame interval has passed since the browser's last turn.
  bool YieldDue();
  // A frame, then the browser's turn.
  void Yield();
  // At the clear that begins a display: the frame and the turn put off while
  // the last one was drawn, and a hold asked for meanwhile.
  void BetweenDisplays();
  // Waits for the turn of the display that a clear begins, and holds a pause
  // that is asked for meanwhile.
  void WaitForDisplayTurn();
  // How long a paced run waits at `now_ns` for its next turn (negative: until woken).
  double TurnWaitMs(std::int64_t now_ns) const;
  void DrawFrame();
  // Suspends for `timeout_ms` at most (negative: until keys arrive), then
  // times out a lone Esc that has waited long enough.
  void Sleep(double timeout_ms);
  void ExpireEscape();
  // KeyboardFeedHost. The page wakes the program after every call with keys,
  // so the feed has nothing to wake.
  void RingBell() override { Bell(); }
  TypeAheadQueue::Pushed QueueKey(Key key) override;
  void WakeProgram() override {}
  void TellHeld(bool held);

  static PageHost* current_;

  KeyEvents& events_;
  PagePanel& panel_;
  DisplayGrid grid_;
  TerminalRenderer renderer_;
  double last_yield_ms_ = 0;
  double yield_interval_ms_ = 0;
  int calls_unclocked_ = 0;  // calls of YieldDue since the clock was read
  double last_frame_ms_ = 0;
  DisplayPace pace_;
  KeyboardFeed feed_;
  TypeAheadQueue queue_;
  double escape_deadline_ms_ = 0;  // while the decoder holds an incomplete sequence
  bool display_open_ = false;      // from the clear of a display until it is whole
  bool yield_due_ = false;         // a turn of the browser put off until then
  bool held_ = false;              // as the page was told
  bool stepping_ = false;          // one presentation, then held again
  bool break_after_hold_ = false;  // the page's stop while held
  ErrorCode ending_ = 0;
  bool ended_ = false;  // the run shows its ending: the page's requests no longer apply
};

}  // namespace digipat
