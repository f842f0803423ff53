// DisplayGrid: what the program draws, and when a drawing begins a display.
#pragma once

#include <cstdint>
#include <span>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"

namespace digipat {

// What a host does when the program draws: each shows its frames its own way.
class DisplayScreen {
 public:
  virtual ~DisplayScreen() = default;
  // A drawing call changed the grid.
  virtual void GridChanged() = 0;
  // A clear that begins a display comes next: until it, the grid holds the
  // display before it, whole.
  virtual void DisplayBegins() = 0;
};

// Whether a clear of `cells` cells of a screen of `size` begins a display: a
// clear of at least half the screen does (the program clears all but the
// bottom row for each presentation); a smaller one is part of a display.
bool BeginsDisplay(int cells, TextSize size);

// The grid and the visible cursor of the program's drawing calls. Each call
// that reaches a cell of the grid is a change, told to the screen; a call
// that falls outside it is nothing. Before a clear blanks a cell, the screen
// is told when it begins a display. Whatever is drawn, the cursor included,
// is unshown until a frame takes it.
class DisplayGrid {
 public:
  DisplayGrid(TextSize size, DisplayScreen& screen) : cells_(size), screen_(screen) {}

  const CellGrid& Cells() const { return cells_; }
  TextSize Size() const { return cells_.Size(); }
  CellPosition Cursor() const { return cursor_; }
  CursorShape Shape() const { return shape_; }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute);
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  void ScrollUp(int top, int bottom, std::uint8_t attribute);
  void BlankRect(const TextRect& rect, std::uint8_t attribute);
  // The cursor is no change of the grid: the screen is not told.
  void PlaceCursor(int row, int column);
  void SetCursorShape(CursorShape shape);

  // Whether something was drawn since a frame last took it (MarkShown), as
  // at the start; a host marks what else its frames show (MarkUnshown).
  bool Unshown() const { return unshown_; }
  void MarkUnshown() { unshown_ = true; }
  void MarkShown() { unshown_ = false; }

 private:
  void Changed();

  CellGrid cells_;
  DisplayScreen& screen_;
  CellPosition cursor_{};
  CursorShape shape_ = CursorShape::kHidden;
  bool unshown_ = true;
};

}  // namespace digipat
