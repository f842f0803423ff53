// DisplayGrid: the cells the program draws, and when a drawing begins a display.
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

// The grid of the program's drawing calls, which tells its screen of every
// change (a write that leaves a cell as it was is none; a run always is)
// and of the clear that begins each display, before it blanks a cell. A
// blank of no cell (outside the grid) is nothing.
class DisplayGrid {
 public:
  DisplayGrid(TextSize size, DisplayScreen& screen) : cells_(size), screen_(screen) {}

  const CellGrid& Cells() const { return cells_; }
  TextSize Size() const { return cells_.Size(); }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute);
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  void ScrollUp(int top, int bottom, std::uint8_t attribute);
  void BlankRect(const TextRect& rect, std::uint8_t attribute);

 private:
  CellGrid cells_;
  DisplayScreen& screen_;
};

}  // namespace digipat
