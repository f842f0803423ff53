// DisplayGrid: which drawing calls are changes, and which clear begins a display.
#include "terminal/display_grid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/control_codes.hpp"

namespace digipat {
namespace {

// Every notice of the grid, in order; at a display's beginning, the code
// that the grid's top left cell still holds.
class RecordingScreen final : public DisplayScreen {
 public:
  std::vector<std::string> notices;
  const DisplayGrid* grid = nullptr;

  void GridChanged() override { notices.emplace_back("changed"); }
  void DisplayBegins() override {
    notices.push_back("begins with " +
                      std::string(1, static_cast<char>(grid->Cells().CellAt(1, 1).code)));
  }
};

class DisplayGridTest : public ::testing::Test {
 protected:
  DisplayGridTest() { screen_.grid = &grid_; }

  RecordingScreen screen_;
  DisplayGrid grid_{kScreenSize, screen_};
};

// At least half of the screen begins a display; one cell less does not.
TEST(BeginsDisplay, AtHalfTheScreen) {
  struct Row {
    int cells;
    bool begins;
  };
  for (const Row row : {Row{1000, true}, Row{999, false}, Row{24 * 80, true}, Row{12 * 80, false},
                        Row{25 * 80, true}, Row{1, false}}) {
    EXPECT_EQ(BeginsDisplay(row.cells, kScreenSize), row.begins) << row.cells << " cells";
  }
  EXPECT_TRUE(BeginsDisplay(25, TextSize{10, 5}));
  EXPECT_FALSE(BeginsDisplay(24, TextSize{10, 5}));
}

// The display's beginning is told before the clear, while the grid still
// holds the finished display; the clear itself is then a change.
TEST_F(DisplayGridTest, ClearOfMostOfTheScreenBeginsADisplayBeforeItBlanks) {
  grid_.WriteCell(1, 1, 'N', kNormalAttribute);
  screen_.notices.clear();
  grid_.BlankRect(TextRect{1, 1, 24, 80}, kNormalAttribute);
  EXPECT_EQ(screen_.notices, (std::vector<std::string>{"begins with N", "changed"}));
  EXPECT_EQ(grid_.Cells().CellAt(1, 1).code, kBlank);
}

// Only the cells inside the grid count: a rectangle that reaches beyond it
// is judged by what it clears.
TEST_F(DisplayGridTest, ClearsAreJudgedByTheCellsInsideTheGrid) {
  struct Row {
    TextRect rect;
    bool begins;
  };
  const std::array<Row, 5> rows = {{
      {{1, 1, 25, 40}, true},     // exactly half
      {{1, 41, 40, 200}, true},   // half once clipped
      {{1, 1, 12, 80}, false},    // the top half of the rows, less than half the cells
      {{-20, 1, 12, 80}, false},  // the same, clipped
      {{1, 1, 20, 49}, false},    // 980 cells
  }};
  for (const Row& row : rows) {
    grid_.WriteCell(1, 1, 'N', kNormalAttribute);
    screen_.notices.clear();
    grid_.BlankRect(row.rect, kNormalAttribute);
    const bool began = !screen_.notices.empty() && screen_.notices.front() != "changed";
    EXPECT_EQ(began, row.begins) << "rows " << row.rect.top << " to " << row.rect.bottom
                                 << ", columns " << row.rect.left << " to " << row.rect.right;
  }
}

// A drawing call that falls outside the grid tells nothing; each one inside
// it is a change.
TEST_F(DisplayGridTest, CallsInsideTheGridAreChanges) {
  const std::array<std::uint8_t, 2> run = {'a', 'b'};
  grid_.BlankRect(TextRect{30, 1, 40, 80}, kNormalAttribute);
  grid_.WriteCell(26, 1, 'x', kNormalAttribute);
  grid_.WriteCell(1, 81, 'x', kNormalAttribute);
  grid_.ScrollUp(26, 30, kNormalAttribute);
  EXPECT_TRUE(screen_.notices.empty()) << "calls outside the grid";

  grid_.WriteCell(3, 4, 'x', kNormalAttribute);
  grid_.WriteRun(5, 1, run, kNormalAttribute);
  grid_.ScrollUp(1, 25, kNormalAttribute);
  grid_.BlankRect(TextRect{1, 1, 1, 1}, kNormalAttribute);
  EXPECT_EQ(screen_.notices, std::vector<std::string>(4, "changed"));
  EXPECT_EQ(grid_.Cells().CellAt(2, 4).code, 'x');
  EXPECT_EQ(grid_.Cells().CellAt(4, 2).code, 'b');
}

// What is drawn, the cursor included, waits for a frame; the cursor is no
// change of the grid, and a call outside the grid draws nothing.
TEST_F(DisplayGridTest, DrawingIsUnshownUntilAFrameTakesIt) {
  EXPECT_TRUE(grid_.Unshown()) << "at the start";
  grid_.MarkShown();
  grid_.WriteCell(26, 1, 'x', kNormalAttribute);
  EXPECT_FALSE(grid_.Unshown()) << "a cell outside the grid";

  grid_.PlaceCursor(3, 4);
  EXPECT_TRUE(grid_.Unshown()) << "a cursor placed";
  EXPECT_EQ(grid_.Cursor().row, 3);
  EXPECT_EQ(grid_.Cursor().column, 4);
  grid_.MarkShown();
  grid_.SetCursorShape(CursorShape::kUnderline);
  EXPECT_TRUE(grid_.Unshown()) << "a cursor shape";
  EXPECT_EQ(grid_.Shape(), CursorShape::kUnderline);
  EXPECT_TRUE(screen_.notices.empty());

  grid_.MarkShown();
  grid_.BlankRect(TextRect{1, 1, 1, 1}, kNormalAttribute);
  EXPECT_TRUE(grid_.Unshown()) << "a blank";
}

}  // namespace
}  // namespace digipat
