// CellGrid: the cells of a text screen with writes, runs, scrolls and blanks.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/console_host.hpp"

namespace digipat {

// One character cell of the screen: a code of the PC character set and its
// colour attribute.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = kNormalAttribute;
  bool operator==(const Cell&) const = default;
};

// The cells of a screen of a fixed size, row by row, rows and columns counted
// from 1; every cell starts blank with the normal attribute. Writes, scrolls
// and blanks are clipped to the grid: what lies outside is left out. Nothing is
// allocated after construction.
class CellGrid {
 public:
  explicit CellGrid(TextSize size);

  TextSize Size() const { return size_; }
  bool Contains(int row, int column) const {
    return row >= 1 && row <= size_.rows && column >= 1 && column <= size_.columns;
  }
  // The cell at a place inside the grid.
  Cell CellAt(int row, int column) const { return cells_[Index(row, column)]; }
  // The cells of a row inside the grid, column 1 first.
  std::span<const Cell> Row(int row) const {
    return std::span<const Cell>(cells_).subspan(Index(row, 1), ColumnCount());
  }
  // Returns false, and writes nothing, when the place lies outside the grid.
  bool WriteCell(int row, int column, Cell cell) {
    if (!Contains(row, column)) return false;
    cells_[Index(row, column)] = cell;
    MarkWritten(row);
    return true;
  }
  // The codes along `row` from `column` on, all in `attribute`.
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  // Moves rows top+1..bottom up by one, and row `bottom` becomes blank in
  // `attribute`. Returns false when no row of the window lies in the grid.
  bool ScrollUp(int top, int bottom, std::uint8_t attribute);
  // How many cells of the rectangle lie inside the grid.
  int CellsInside(int top, int left, int bottom, int right) const;
  // Rows of the rectangle that are whole blank rows already (nothing written
  // on them since) are left as they are: the same cells either way.
  void BlankRect(int top, int left, int bottom, int right, std::uint8_t attribute);

 private:
  struct Rect {
    int top;
    int left;
    int bottom;
    int right;
  };
  // The part of `rect` inside the grid; false when none of it is.
  bool Clip(Rect& rect) const;
  std::size_t ColumnCount() const { return static_cast<std::size_t>(size_.columns); }
  void MarkWritten(int row) { may_hold_text_[static_cast<std::size_t>(row - 1)] = true; }
  std::size_t Index(int row, int column) const {
    assert(Contains(row, column));
    return static_cast<std::size_t>(row - 1) * ColumnCount() + static_cast<std::size_t>(column - 1);
  }

  TextSize size_;
  std::vector<Cell> cells_;
  // Per row: whether it may hold anything but Cell{}. False only for a row
  // known to be all blanks in the normal attribute.
  std::vector<bool> may_hold_text_;
};

}  // namespace digipat
