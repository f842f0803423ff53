// CellGrid: the cells of a text screen with writes, runs, scrolls and blanks.
#include "console/cell_grid.hpp"

#include <algorithm>

#include "console/control_codes.hpp"

namespace digipat {

// Keeps the screen as flat row-by-row arrays: the cells, a written mark for each cell, and one
// flag per row saying whether it may hold anything but normal blanks. Runs, scrolls and blanks
// first clip their area to the grid, then change all three together. The flag may be true for a
// row that is blank, but must not be false for one that isn't, since BlankRect skips rows on its
// word. A negative size gives empty arrays.
CellGrid::CellGrid(TextSize size)
    : size_(size),
      cells_(static_cast<std::size_t>(std::max(size.rows, 0)) *
             static_cast<std::size_t>(std::max(size.columns, 0))),
      written_(cells_.size(), 0),
      may_hold_text_(static_cast<std::size_t>(std::max(size.rows, 0)), false) {}

void CellGrid::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                        std::uint8_t attribute) {
  // One clip for the whole run: the codes before column 1 and past the last
  // column are left out.
  const auto length = static_cast<std::int64_t>(codes.size());
  // Summed in 64 bits so that a long run can't overflow before the clip to the last column.
  const std::int64_t last =
      std::min<std::int64_t>(std::int64_t{column} - 1 + length, size_.columns);
  const TextRect run = Intersect(TextRect{row, column, row, static_cast<int>(last)}, Bounds());
  if (length == 0 || run.Empty()) return;
  // With column -1 and five codes, last is 3 and the run covers columns 1 to 3, so 2 codes are
  // skipped and the last three are written.
  const std::int64_t skipped = run.left - std::int64_t{column};
  const auto from = codes.begin() + static_cast<std::ptrdiff_t>(skipped);
  const auto at = static_cast<std::ptrdiff_t>(Index(row, run.left));
  const int count = run.right - run.left + 1;
  std::transform(from, from + count, cells_.begin() + at, [attribute](std::uint8_t code) {
    return Cell{code, attribute};
  });
  std::fill_n(written_.begin() + at, count, std::uint8_t{1});
  MarkWritten(row);
}

bool CellGrid::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  const TextRect window = Intersect(TextRect{top, 1, bottom, size_.columns}, Bounds());
  if (window.Empty()) return false;
  const auto width = static_cast<std::ptrdiff_t>(size_.columns);
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(window.top, 1));
  const std::ptrdiff_t moved = window.bottom - window.top;
  // A forward copy suits this overlap, as the target starts before the source. For rows 3 to 5,
  // moved is 2: rows 4 and 5 land on 3 and 4, and row 5 is then blanked.
  std::copy(first + width, first + (moved + 1) * width, first);
  std::fill_n(first + moved * width, width, Cell{kBlank, attribute});
  const auto marks = written_.begin() + static_cast<std::ptrdiff_t>(Index(window.top, 1));
  std::copy(marks + width, marks + (moved + 1) * width, marks);
  std::fill_n(marks + moved * width, width, std::uint8_t{0});
  // The row flags must travel with their rows, or a later BlankRect could skip a row that now
  // holds text.
  const auto flags = may_hold_text_.begin() + (window.top - 1);
  std::copy(flags + 1, flags + moved + 1, flags);
  flags[moved] = attribute != kNormalAttribute;
  return true;
}

void CellGrid::BlankRect(const TextRect& rect, std::uint8_t attribute) {
  const TextRect inside = Intersect(rect, Bounds());
  if (inside.Empty()) return;
  const bool whole_rows = inside.left == 1 && inside.right == size_.columns;
  const bool normal = attribute == kNormalAttribute;
  for (int row = inside.top; row <= inside.bottom; ++row) {
    const auto flag = may_hold_text_.begin() + (row - 1);
    // The written marks of such a row are 0 as well, because each write sets the flag.
    if (normal && !*flag) continue;  // all Cell{} already
    const auto at = static_cast<std::ptrdiff_t>(Index(row, inside.left));
    const int count = inside.right - inside.left + 1;
    std::fill_n(cells_.begin() + at, count, Cell{kBlank, attribute});
    std::fill_n(written_.begin() + at, count, std::uint8_t{0});
    // A part of a row may leave text beside it; another attribute is text too.
    if (whole_rows || !normal) *flag = !normal;
  }
}

}  // namespace digipat
