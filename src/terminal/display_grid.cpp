// DisplayGrid: what the program draws, and when a drawing begins a display.
#include "terminal/display_grid.hpp"

namespace digipat {

// Passes drawing calls on to a cell grid and tells the host's screen about them. Changed() marks
// the picture unshown and notifies the screen, while the cursor calls only mark it. BlankRect()
// also announces a clear of at least half the screen: with 25 rows of 80 columns, 1000 cells are
// enough, as 2 * 1000 >= 2000.
bool BeginsDisplay(int cells, TextSize size) { return 2 * cells >= size.rows * size.columns; }

void DisplayGrid::Changed() {
  unshown_ = true;
  screen_.GridChanged();
}

void DisplayGrid::WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  if (cells_.WriteCell(row, column, Cell{code, attribute})) Changed();
}

void DisplayGrid::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                           std::uint8_t attribute) {
  cells_.WriteRun(row, column, codes, attribute);
  Changed();
}

void DisplayGrid::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  if (cells_.ScrollUp(top, bottom, attribute)) Changed();
}

void DisplayGrid::BlankRect(const TextRect& rect, std::uint8_t attribute) {
  const int cells = cells_.CellsInside(rect);
  if (cells == 0) return;
  // Must precede the blanking, or the screen would find the finished display already partly
  // erased.
  if (BeginsDisplay(cells, cells_.Size())) screen_.DisplayBegins();
  cells_.BlankRect(rect, attribute);
  Changed();
}

void DisplayGrid::PlaceCursor(int row, int column) {
  cursor_ = CellPosition{row, column};
  unshown_ = true;
}

void DisplayGrid::SetCursorShape(CursorShape shape) {
  shape_ = shape;
  unshown_ = true;
}

}  // namespace digipat
