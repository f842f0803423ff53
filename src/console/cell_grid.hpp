// CellGrid: the cells of a text screen with writes, runs, scrolls and blanks.
#pragma once

#include <algorithm>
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

// A rectangle of cells, rows and columns counted from 1, each edge inside it:
// rows top..bottom, columns left..right. Empty when bottom < top or
// right < left.
struct TextRect {
  int top = 1;
  int left = 1;
  int bottom = 0;
  int right = 0;

  bool Empty() const { return bottom < top || right < left; }
  int CellCount() const { return Empty() ? 0 : (bottom - top + 1) * (right - left + 1); }
  bool Contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool operator==(const TextRect&) const = default;
};

// The cells that lie in both rectangles (empty when none does).
inline TextRect Intersect(const TextRect& a, const TextRect& b) {
  return TextRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right)};
}

// The cells of a screen of a fixed size, row by row, rows and columns counted
// from 1; every cell starts blank with the normal attribute. Writes, scrolls
// and blanks are clipped to the grid: what lies outside is left out. Each cell
// also knows whether it was written since it was last blanked: a blank that
// text put there is the text's, a blank left by a clear is nobody's (a layer
// shown in the grid's free cells shows through it). Nothing is allocated after
// construction.
class CellGrid {
 public:
  explicit CellGrid(TextSize size);

  TextSize Size() const { return size_; }
  // Every cell of the grid.
  TextRect Bounds() const { return TextRect{1, 1, size_.rows, size_.columns}; }
  bool Contains(int row, int column) const {
    return row >= 1 && row <= size_.rows && column >= 1 && column <= size_.columns;
  }
  // The cell at a place inside the grid.
  Cell CellAt(int row, int column) const { return cells_[Index(row, column)]; }
  // The cells of a row inside the grid, column 1 first.
  std::span<const Cell> Row(int row) const {
    return std::span<const Cell>(cells_).subspan(Index(row, 1), ColumnCount());
  }
  // Per cell of a row inside the grid, column 1 first: nonzero when it was
  // written since its last blanking (by a write, or moved by a scroll).
  std::span<const std::uint8_t> WrittenRow(int row) const {
    return std::span<const std::uint8_t>(written_).subspan(Index(row, 1), ColumnCount());
  }
  // A cell that nothing was written to since it was blanked, and that shows
  // the normal blank: what a clear leaves.
  bool FreeAt(int row, int column) const {
    const std::size_t index = Index(row, column);
    return written_[index] == 0 && cells_[index] == Cell{};
  }
  // Returns false, and writes nothing, when the place lies outside the grid.
  bool WriteCell(int row, int column, Cell cell) {
    if (!Contains(row, column)) return false;
    const std::size_t index = Index(row, column);
    cells_[index] = cell;
    written_[index] = 1;
    MarkWritten(row);
    return true;
  }
  // The codes along `row` from `column` on, all in `attribute`.
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  // Moves rows top+1..bottom up by one (each cell with its written mark),
  // and row `bottom` becomes blank in `attribute`, written by nobody. Returns false when no row of
  // the window lies in the grid.
  bool ScrollUp(int top, int bottom, std::uint8_t attribute);
  // How many cells of the rectangle lie inside the grid.
  int CellsInside(const TextRect& rect) const { return Intersect(rect, Bounds()).CellCount(); }
  // The cells of the rectangle become blanks in `attribute`, written by
  // nobody. Rows of the rectangle that are whole blank rows already (nothing
  // written on them since) are left as they are: the same cells either way.
  void BlankRect(const TextRect& rect, std::uint8_t attribute);

 private:
  std::size_t ColumnCount() const { return static_cast<std::size_t>(size_.columns); }
  void MarkWritten(int row) { may_hold_text_[static_cast<std::size_t>(row - 1)] = true; }
  std::size_t Index(int row, int column) const {
    assert(Contains(row, column));
    return static_cast<std::size_t>(row - 1) * ColumnCount() + static_cast<std::size_t>(column - 1);
  }

  TextSize size_;
  std::vector<Cell> cells_;
  // Per cell: 1 when written since its last blanking, else 0.
  std::vector<std::uint8_t> written_;
  // Per row: whether it may hold anything but Cell{}. False only for a row
  // known to be all blanks in the normal attribute.
  std::vector<bool> may_hold_text_;
};

}  // namespace digipat
