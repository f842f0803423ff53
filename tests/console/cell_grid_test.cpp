// Tests of the cell grid: runs along a row, scrolls of a window, blanked rectangles, clipping.
#include "console/cell_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace digipat {
namespace {

// Checks the cell grid in two ways. The table tests run one operation at a time on a small
// lettered grid and compare a picture of its codes and one of its attributes with the expected
// rows, which shows both what changed and what had to stay. The last test applies a long random
// series of operations to a grid and to PlainGrid, a simple model, and compares them after each
// step. Further tests cover the starting state, single cell writes, and the intersection and cell
// counts of rectangles.
constexpr TextSize kSize{5, 4};
// The attribute the operations under test write; the rows start in the
// attributes '1' to '4', so that a picture of the attributes reads as text.
constexpr std::uint8_t kNew = '*';

// The span borrows the text's characters, so the text must outlive it; the string literals used
// here do.
std::span<const std::uint8_t> Codes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Row r holds five letters of its own in attribute '0' + r.
CellGrid LetteredGrid() {
  CellGrid grid(kSize);
  std::string_view letters = "abcdefghijklmnopqrst";
  for (int row = 1; row <= kSize.rows; ++row) {
    // Row 1 becomes "abcde" in '1', row 2 "fghij" in '2', and so on; the 20 letters exactly fill 4
    // rows of 5 columns. As no letter occurs twice, a misplaced cell shows where it came from.
    grid.WriteRun(row, 1, Codes(letters.substr(0, 5)), static_cast<std::uint8_t>('0' + row));
    letters.remove_prefix(5);
  }
  return grid;
}

// One text per row: the code, or the attribute, of each cell as a character.
std::vector<std::string> Picture(const CellGrid& grid, std::uint8_t Cell::*part) {
  // The pointer to member selects which byte of each cell is pictured, so one loop serves both
  // codes and attributes.
  std::vector<std::string> rows;
  for (int row = 1; row <= grid.Size().rows; ++row) {
    std::string text;
    for (const Cell cell : grid.Row(row)) text.push_back(static_cast<char>(cell.*part));
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> CodePicture(const CellGrid& grid) { return Picture(grid, &Cell::code); }
std::vector<std::string> AttributePicture(const CellGrid& grid) {
  return Picture(grid, &Cell::attribute);
}

// One operation with the codes and attributes expected of the whole grid afterwards, not just of
// the cells it touches.
struct Case {
  const char* name;
  std::function<void(CellGrid&)> operation;
  std::vector<std::string> codes;
  std::vector<std::string> attributes;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A fresh grid for each case keeps one case's changes out of the next.
    CellGrid grid = LetteredGrid();
    c.operation(grid);
    EXPECT_EQ(CodePicture(grid), c.codes) << c.name;
    EXPECT_EQ(AttributePicture(grid), c.attributes) << c.name;
  }
}

// The pictures of an untouched lettered grid, expected wherever an operation falls wholly outside
// it or is empty.
const std::vector<std::string> kLetters = {"abcde", "fghij", "klmno", "pqrst"};
const std::vector<std::string> kRowAttributes = {"11111", "22222", "33333", "44444"};

TEST(CellGrid, StartsBlankInTheNormalAttribute) {
  const CellGrid grid(TextSize{80, 25});
  EXPECT_EQ(grid.Size().columns, 80);
  EXPECT_EQ(grid.Size().rows, 25);
  // The assertions inside stop at the first wrong cell instead of reporting up to 2000 of them.
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(grid.Row(row).size(), 80U);
    for (const Cell cell : grid.Row(row)) ASSERT_EQ(cell, (Cell{' ', kNormalAttribute})) << row;
  }
}

// Clipping drops the codes that fall outside without shifting the rest. "XYZ" from column 4 puts X
// and Y in columns 4 and 5 and loses Z; from column -1 it covers -1, 0 and 1, so Z alone lands, in
// column 1. From column -2 it ends at column 0 and changes nothing.
TEST(CellGrid, RunAlongARowIsClippedToTheRow) {
  ExpectCases({
      {"inside",
       [](CellGrid& g) { g.WriteRun(2, 2, Codes("XYZ"), kNew); },
       {"abcde", "fXYZj", "klmno", "pqrst"},
       {"11111", "2***2", "33333", "44444"}},
      {"past the last column",
       [](CellGrid& g) { g.WriteRun(3, 4, Codes("XYZ"), kNew); },
       {"abcde", "fghij", "klmXY", "pqrst"},
       {"11111", "22222", "333**", "44444"}},
      {"longer than the row",
       [](CellGrid& g) { g.WriteRun(4, 1, Codes("VWXYZ!"), kNew); },
       {"abcde", "fghij", "klmno", "VWXYZ"},
       {"11111", "22222", "33333", "*****"}},
      {"from before column 1",
       [](CellGrid& g) { g.WriteRun(1, -1, Codes("XYZ"), kNew); },
       {"Zbcde", "fghij", "klmno", "pqrst"},
       {"*1111", "22222", "33333", "44444"}},
      {"ending before column 1", [](CellGrid& g) { g.WriteRun(1, -2, Codes("XYZ"), kNew); },
       kLetters, kRowAttributes},
      {"after the last column", [](CellGrid& g) { g.WriteRun(1, 6, Codes("XYZ"), kNew); }, kLetters,
       kRowAttributes},
      {"below the grid", [](CellGrid& g) { g.WriteRun(5, 1, Codes("XYZ"), kNew); }, kLetters,
       kRowAttributes},
      {"above the grid", [](CellGrid& g) { g.WriteRun(0, 1, Codes("XYZ"), kNew); }, kLetters,
       kRowAttributes},
      {"empty", [](CellGrid& g) { g.WriteRun(2, 2, Codes(""), kNew); }, kLetters, kRowAttributes},
  });
}

// A row moves up with its attributes, and the bottom row of the window is blanked in the attribute
// given. Scrolling rows 2 to 3 takes "klmno" and its '3's to row 2 and blanks row 3. The result is
// true when the window, once clipped, still has a row, even a single one; an empty window returns
// false and leaves the grid as it was.
TEST(CellGrid, ScrollMovesOnlyTheWindowAndBlanksItsBottomRow) {
  ExpectCases({
      {"rows 2 to 3",
       [](CellGrid& g) { EXPECT_TRUE(g.ScrollUp(2, 3, kNew)); },
       {"abcde", "klmno", "     ", "pqrst"},
       {"11111", "33333", "*****", "44444"}},
      {"the whole grid",
       [](CellGrid& g) { EXPECT_TRUE(g.ScrollUp(1, 4, kNew)); },
       {"fghij", "klmno", "pqrst", "     "},
       {"22222", "33333", "44444", "*****"}},
      {"one row",
       [](CellGrid& g) { EXPECT_TRUE(g.ScrollUp(3, 3, kNew)); },
       {"abcde", "fghij", "     ", "pqrst"},
       {"11111", "22222", "*****", "44444"}},
      {"clipped to the grid",
       [](CellGrid& g) { EXPECT_TRUE(g.ScrollUp(0, 9, kNew)); },
       {"fghij", "klmno", "pqrst", "     "},
       {"22222", "33333", "44444", "*****"}},
      {"bottom above top", [](CellGrid& g) { EXPECT_FALSE(g.ScrollUp(3, 2, kNew)); }, kLetters,
       kRowAttributes},
      {"below the grid", [](CellGrid& g) { EXPECT_FALSE(g.ScrollUp(5, 6, kNew)); }, kLetters,
       kRowAttributes},
  });
}

TEST(CellGrid, BlankRectTakesItsEdgesAndIsClippedToTheGrid) {
  ExpectCases({
      {"inside",
       [](CellGrid& g) {
         // The edges are top, left, bottom, right, all inclusive: rows 2 to 3, columns 2 to 4.
         g.BlankRect({2, 2, 3, 4}, kNew);
       },
       {"abcde", "f   j", "k   o", "pqrst"},
       {"11111", "2***2", "3***3", "44444"}},
      {"the last column",
       [](CellGrid& g) {
         g.BlankRect({1, 5, 4, 5}, kNew);
       },
       {"abcd ", "fghi ", "klmn ", "pqrs "},
       {"1111*", "2222*", "3333*", "4444*"}},
      {"one cell",
       [](CellGrid& g) {
         g.BlankRect({3, 3, 3, 3}, kNew);
       },
       {"abcde", "fghij", "kl no", "pqrst"},
       {"11111", "22222", "33*33", "44444"}},
      {"over the top left corner",
       [](CellGrid& g) {
         // After clipping, the single cell at row 1, column 1 is left.
         g.BlankRect({-1, 0, 1, 1}, kNew);
       },
       {" bcde", "fghij", "klmno", "pqrst"},
       {"*1111", "22222", "33333", "44444"}},
      {"over the bottom right corner",
       [](CellGrid& g) {
         // After clipping, row 4 and columns 4 to 5 remain, two cells.
         g.BlankRect({4, 4, 9, 9}, kNew);
       },
       {"abcde", "fghij", "klmno", "pqr  "},
       {"11111", "22222", "33333", "444**"}},
      {"right before left",
       [](CellGrid& g) {
         // Right edge 2 lies before left edge 3, so the rectangle is empty; the edges are not
         // swapped.
         g.BlankRect({2, 3, 2, 2}, kNew);
       },
       kLetters, kRowAttributes},
      {"right of the grid",
       [](CellGrid& g) {
         g.BlankRect({1, 6, 4, 8}, kNew);
       },
       kLetters, kRowAttributes},
  });
}

// The intersection takes the larger top and left and the smaller bottom and right. In the first
// row that gives rows 4 to 6 and columns 3 to 5, nine cells. Rectangles that do not meet keep the
// crossed edges this yields, such as {3, 3, 2, 2}, and must count 0 cells and report themselves
// empty.
TEST(TextRect, IntersectKeepsTheCellsOfBoth) {
  struct Row {
    TextRect a;
    TextRect b;
    TextRect both;
    int cells;
  };
  const Row rows[] = {
      {{2, 3, 6, 9}, {4, 1, 8, 5}, {4, 3, 6, 5}, 9},
      {{1, 1, 25, 80}, {3, 10, 3, 10}, {3, 10, 3, 10}, 1},
      {{1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 2, 2}, 0},        // apart
      {{5, 5, 4, 9}, {1, 1, 25, 80}, {5, 5, 4, 9}, 0},      // empty from the start
      {{-9, -9, 0, 40}, {1, 1, 25, 80}, {1, 1, 0, 40}, 0},  // above the screen
  };
  for (const Row& row : rows) {
    const TextRect both = Intersect(row.a, row.b);
    EXPECT_EQ(both, row.both) << row.a.top << "," << row.a.left << " with " << row.b.top << ","
                              << row.b.left;
    // The order of the two rectangles must not matter.
    EXPECT_EQ(both, Intersect(row.b, row.a));
    EXPECT_EQ(both.CellCount(), row.cells);
    EXPECT_EQ(both.Empty(), row.cells == 0);
  }
}

TEST(CellGrid, CellsInsideCountsTheClippedRectangle) {
  const CellGrid grid(kSize);
  struct Count {
    int top;
    int left;
    int bottom;
    int right;
    int cells;
  };
  // {0, 0, 9, 9} is cut to the whole grid of 20 cells; {3, 1, 2, 5} has its bottom above its top
  // and counts 0, as do the three rectangles that lie wholly outside.
  const Count counts[] = {
      {1, 1, 4, 5, 20}, {2, 2, 3, 4, 6}, {0, 0, 9, 9, 20}, {4, 5, 4, 5, 1},
      {3, 1, 2, 5, 0},  {1, 6, 4, 9, 0}, {5, 1, 9, 5, 0},  {-3, -3, 0, 0, 0},
  };
  for (const Count& c : counts) {
    EXPECT_EQ(grid.CellsInside({c.top, c.left, c.bottom, c.right}), c.cells)
        << c.top << "," << c.left << " to " << c.bottom << "," << c.right;
  }
}

TEST(CellGrid, WriteCellLeavesOutPlacesOutsideTheGrid) {
  CellGrid grid = LetteredGrid();
  EXPECT_TRUE(grid.WriteCell(4, 5, Cell{'Z', kNew}));
  EXPECT_EQ(grid.CellAt(4, 5), (Cell{'Z', kNew}));
  // One place just beyond each side: above, left, below and right.
  for (const auto& [row, column] : {std::pair{0, 1}, {1, 0}, {5, 1}, {1, 6}}) {
    EXPECT_FALSE(grid.WriteCell(row, column, Cell{'Q', kNew})) << row << "," << column;
  }
  // Besides returning false, the refused writes must have changed nothing: no Q appears, and Z
  // stands in the last cell.
  EXPECT_EQ(CodePicture(grid), (std::vector<std::string>{"abcde", "fghij", "klmno", "pqrsZ"}));
}

// The grid leaves rows it knows to be blank alone when they are blanked. A
// plain model that blanks every cell it is told to must end with the same
// cells, and the same written marks, after any series of writes, scrolls and
// blanks, clipped or not.
class PlainGrid {
 public:
  // The places start as default cells, not marked written. These must equal the grid's starting
  // blanks, because the comparison already covers untouched cells after the first step.
  explicit PlainGrid(TextSize size)
      : size_(size), cells_(static_cast<std::size_t>(size.rows * size.columns)) {}
  // Marks the place written whatever the code, so a written blank differs from a blanked cell.
  void Set(int row, int column, Cell cell) { Put(row, column, {cell, true}); }
  Cell At(int row, int column) const { return cells_[Index(row, column)].cell; }
  bool Written(int row, int column) const { return cells_[Index(row, column)].written; }
  void Blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        Put(row, column, {Cell{' ', attribute}, false});
      }
    }
  }
  void Scroll(int top, int bottom, std::uint8_t attribute) {
    // The window is clipped first because the copy below reads through Index, which checks
    // nothing.
    top = std::max(top, 1);
    bottom = std::min(bottom, size_.rows);
    // Without this return an empty window would still have its bottom row blanked.
    if (top > bottom) return;
    // Going down from the top, each row is read before it is overwritten. Whole places are copied,
    // so the written marks move with the cells.
    for (int row = top; row < bottom; ++row) {
      for (int column = 1; column <= size_.columns; ++column) {
        Put(row, column, cells_[Index(row + 1, column)]);
      }
    }
    Blank(bottom, 1, bottom, size_.columns, attribute);
  }

 private:
  struct Place {
    Cell cell;
    bool written = false;
  };
  // Turns a 1-based row and column into a place in row order: with 6 columns, row 2, column 1
  // gives 6. The caller must pass a place inside the grid.
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * size_.columns + column - 1);
  }
  // Drops places outside the grid, so Set and Blank may be given any row and column.
  void Put(int row, int column, Place place) {
    if (row >= 1 && row <= size_.rows && column >= 1 && column <= size_.columns) {
      cells_[Index(row, column)] = place;
    }
  }

  TextSize size_;
  std::vector<Place> cells_;
};

TEST(CellGrid, BlanksOfRowsKnownBlankLeaveTheSameCells) {
  constexpr TextSize kModelSize{6, 5};
  CellGrid grid(kModelSize);
  PlainGrid plain(kModelSize);
  // The fixed seed repeats the same series with the same standard library, so a failing step can
  // be reproduced.
  std::mt19937 random(20240611);
  // Both bounds are included.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  // Listed twice, the normal attribute is drawn two times in three; the mix also blanks rows in an
  // attribute other than the one they had.
  const std::uint8_t attributes[] = {kNormalAttribute, kNormalAttribute, kInverseAttribute};
  for (int step = 0; step < 20'000; ++step) {
    const std::uint8_t attribute = attributes[pick(0, 2)];
    // The grid has rows 1 to 5, so 0 and 6 lie just outside it.
    const int top = pick(0, 6);
    // 0 writes a cell, 1 a run, 2 scrolls, 3 blanks a rectangle with random sides, and 4 and 5
    // blank whole rows.
    const int kind = pick(0, 5);
    if (kind == 0) {
      // A written blank is text too: it is no longer free.
      const int column = pick(0, 7);
      const Cell cell{pick(0, 1) == 0 ? std::uint8_t{'x'} : std::uint8_t{' '}, attribute};
      grid.WriteCell(top, column, cell);
      plain.Set(top, column, cell);
    } else if (kind == 1) {
      const int column = pick(-1, 6);
      // A prefix of zero to three characters: the run may be empty, and "a c" carries a blank that
      // must count as written.
      const std::string_view text = std::string_view("a c").substr(0, pick(0, 3));
      grid.WriteRun(top, column, Codes(text), attribute);
      for (std::size_t i = 0; i < text.size(); ++i) {
        plain.Set(top, column + static_cast<int>(i), Cell{Codes(text)[i], attribute});
      }
    } else if (kind == 2) {
      // The bottom may be top - 1, which makes an empty window; the same holds for the rectangles
      // below.
      const int bottom = pick(top - 1, 6);
      grid.ScrollUp(top, bottom, attribute);
      plain.Scroll(top, bottom, attribute);
    } else {
      // Whole rows most often, as a clear blanks them.
      const bool whole = kind >= 4;
      const int left = whole ? 1 : pick(0, 7);
      const int right = whole ? kModelSize.columns : pick(left - 1, 7);
      const int bottom = pick(top - 1, 6);
      grid.BlankRect({top, left, bottom, right}, attribute);
      plain.Blank(std::max(top, 1), std::max(left, 1), std::min(bottom, kModelSize.rows),
                  std::min(right, kModelSize.columns), attribute);
    }
    // Comparing the whole grid after each step makes a failure name the step that caused the
    // difference, not a later one that exposed it.
    for (int row = 1; row <= kModelSize.rows; ++row) {
      for (int column = 1; column <= kModelSize.columns; ++column) {
        ASSERT_EQ(grid.CellAt(row, column), plain.At(row, column))
            << "step " << step << ", row " << row << ", column " << column;
        // The written marks are indexed from 0 and columns from 1; a mark other than 0 means
        // written.
        ASSERT_EQ(grid.WrittenRow(row)[static_cast<std::size_t>(column - 1)] != 0,
                  plain.Written(row, column))
            << "step " << step << ", row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace
}  // namespace digipat
