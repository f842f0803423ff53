// LayerRow: one row of a cell grid as the text of its codes.
#pragma once

#include <string>

#include "console/cell_grid.hpp"

namespace digipat::testing {

// The codes of row `row` of `grid`, one character each.
inline std::string LayerRow(const CellGrid& grid, int row) {
  std::string text;
  for (const Cell cell : grid.Row(row)) text += static_cast<char>(cell.code);
  return text;
}

}  // namespace digipat::testing
