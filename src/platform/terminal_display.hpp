// TerminalDisplay: the grid the program draws and the paced frames that show it on the terminal.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"
#include "terminal/display_grid.hpp"
#include "terminal/display_pace.hpp"
#include "terminal/terminal_renderer.hpp"

namespace digipat {

// The screen of a terminal. The drawing calls of the ConsoleHost change an
// 80 by 25 grid and the visible cursor; frames bring the terminal up to date.
// While the program computes, a frame goes out at most kFramesPerSecond
// times a second: just before the clear that begins a display (DisplayGrid),
// or when the last frame has grown stale. DrawFrame sends everything drawn
// so far: the program is about to wait. Each frame tells the terminal guard
// the lowest terminal row with text, where the cursor is left at the end.
// Without a terminal the grid is kept and nothing is shown.
//
// Bell, Present and TerminalGone may be called from any thread (the keyboard
// reader rings the bell); everything else from the program's thread only.
class TerminalDisplay final : private DisplayScreen {
 public:
  // `screen_fd` < 0: headless. Frames send only what `capabilities` allow.
  TerminalDisplay(int screen_fd, bool utf8, const TerminalCapabilities& capabilities);

  // The grid as the program drew it.
  const CellGrid& Grid() const { return grid_.Cells(); }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    grid_.WriteCell(row, column, code, attribute);
  }
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute) {
    grid_.WriteRun(row, column, codes, attribute);
  }
  void ScrollUp(int top, int bottom, std::uint8_t attribute) {
    grid_.ScrollUp(top, bottom, attribute);
  }
  void BlankRect(const TextRect& rect, std::uint8_t attribute) { grid_.BlankRect(rect, attribute); }
  void PlaceCursor(int row, int column) { grid_.PlaceCursor(row, column); }
  void SetCursorShape(CursorShape shape) { grid_.SetCursorShape(shape); }
  void Bell() const;

  // The layer of a view of the program's own, made at the first call (null
  // when headless): shown where the program's cells are free, so that it
  // never hides what the program writes, the blanks of its text included.
  CellGrid* ViewLayer();
  void ViewChanged() { Changed(); }

  // Shows everything drawn so far (nothing when headless or gone).
  void DrawFrame();
  // Draws a frame when something changed and the frame clock allows one; for
  // waits that return often, such as the turns of a paced run.
  void DrawIfDue();
  // When something changed that no frame has shown yet: how long until the
  // frame clock allows one (0: now), so that a wait can end for it. -1 when
  // nothing waits to be shown, or there is no terminal to show it on.
  std::int64_t FrameDueInNs() const;

  // Whether there is a terminal and it has not gone away.
  bool Present() const { return screen_fd_ >= 0 && !gone_.load(); }
  // The terminal has gone away (its keyboard ended): nothing more is shown.
  void TerminalGone() { gone_.store(true); }

  // When the terminal was smaller than the grid at any time it was drawn on,
  // the line that says how much of it was shown: the fewest columns and the
  // fewest rows seen, each on its own; else (also headless, or once the
  // terminal is gone) "".
  std::string SmallTerminalReport() const;

 private:
  void Changed();
  // DisplayScreen: a change may be due a stale frame; the finished display
  // is shown before the clear of the next, when the frame clock allows.
  void GridChanged() override { Changed(); }
  void DisplayBegins() override { DrawIfDue(); }
  bool FrameDue() const;    // the frame interval has passed
  bool FrameStale() const;  // the last frame has grown stale
  static int LowestTextRow(const CellGrid& grid);
  // The program's grid with the view's cells in its free ones.
  const CellGrid& Shown();
  void Resized(TextSize terminal);
  void WriteToTerminal(std::span<const std::uint8_t> bytes);

  const int screen_fd_;
  TextSize smallest_terminal_size_ = kScreenSize;  // since the start
  DisplayGrid grid_;
  std::optional<CellGrid> view_;      // with ViewLayer only
  std::optional<CellGrid> composed_;  // the same
  std::optional<TerminalRenderer> renderer_;
  timespec last_frame_{};          // on the fine clock
  timespec last_frame_coarse_{};   // the same time on the coarse clock
  int shown_text_row_ = 0;         // the lowest terminal row with text, as last drawn
  std::atomic<bool> gone_{false};  // a write to it failed, or its keyboard ended
};

}  // namespace digipat
