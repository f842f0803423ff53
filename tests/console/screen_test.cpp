// Tests of the screen: its start, PutChar, scrolling, MoveCursor and the KeyLine.
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "error_of.hpp"
#include "memory_host.hpp"
#include "runtime/error_code.hpp"

namespace digipat {
namespace {

using Arg = std::optional<std::int16_t>;

// The size of the screen over a default host. Rows 1 to 24 are the window that scrolls; row 25
// stays put in normal printing and holds the KeyLine when that is on.
constexpr int kWidth = 80;
constexpr int kHeight = 25;

// The count must not be negative, since the cast would turn it into a huge length.
std::string Blanks(int count) {
  // Braces would pick the initializer-list constructor and make two characters.
  // NOLINTNEXTLINE(modernize-return-braced-init-list)
  return std::string(static_cast<std::size_t>(count), ' ');
}

using testing::ErrorOf;

// Tests act through the Screen and check the result in the host's grid, which holds what a console
// would show. The cursor is read from the Screen for its logical place and from the host for the
// place and shape on display.
class ScreenTest : public ::testing::Test {
 protected:
  // Each test starts from a blank grid with the cursor at row 1, column 1.
  ScreenTest() { screen_.ClearScreen(); }

  // Writes a distinct letter row into each row of the window.
  void FillWindow() {
    // Rows 1 to 24 get A to X and row 25 is left alone, so after a scroll each letter tells which
    // row it came from. The cursor ends at row 24, column 2.
    for (int row = 1; row < kHeight; ++row) {
      screen_.MoveCursor(static_cast<std::int16_t>(row), 1);
      screen_.PutString(std::string(1, static_cast<char>('A' + row - 1)));
    }
  }

  // The host's whole grid shows `rows` from row 1 on, each padded with
  // blanks, blank rows after them, and every cell in the normal attribute.
  void ExpectHostShows(const std::vector<std::string>& rows) {
    // Compares all 25 rows, not just those given, so stray output in a row the test did not expect
    // is found too. ASSERT ends only this helper; the calling test goes on.
    for (int row = 1; row <= kHeight; ++row) {
      std::string expected = static_cast<std::size_t>(row) <= rows.size()
                                 ? rows[static_cast<std::size_t>(row - 1)]
                                 : std::string();
      // Also gives a missing row its 80 blanks, as it starts out as an empty string.
      expected.resize(kWidth, ' ');
      ASSERT_EQ(host_.RowText(row), expected) << "row " << row;
      for (const Cell cell : host_.Grid().Row(row)) {
        ASSERT_EQ(cell.attribute, kNormalAttribute) << "row " << row;
      }
    }
  }

  // The letters that FillWindow wrote from row `from` on, one row each, that
  // many rows.
  static std::vector<std::string> WindowLetters(int from, int count) {
    // WindowLetters(2, 22) gives B to W, the contents of rows 1 to 22 after the window has
    // scrolled once.
    std::vector<std::string> rows;
    for (int row = from; row < from + count; ++row) {
      rows.emplace_back(1, static_cast<char>('A' + row - 1));
    }
    return rows;
  }

  MemoryHost host_;
  Screen screen_{host_};
};

// A console with 40 or 80 columns and 25, 43 or 50 rows is used as it is, including 40 by 50. The
// other sizes in the table, 80 by 30 and 132 by 60, give a screen of 80 by 25.
TEST(ScreenStartTest, SizeComesFromTheConsole) {
  struct Case {
    TextSize console;
    int width;
    int height;
  };
  const Case cases[] = {
      {{80, 25}, 80, 25}, {{40, 25}, 40, 25},  {{80, 43}, 80, 43}, {{80, 50}, 80, 50},
      {{80, 30}, 80, 25}, {{132, 60}, 80, 25}, {{40, 50}, 40, 50},
  };
  for (const Case& c : cases) {
    MemoryHost host(c.console);
    Screen screen(host);
    EXPECT_EQ(screen.ScreenWidth(), c.width) << c.console.columns << "x" << c.console.rows;
    EXPECT_EQ(screen.ScreenHeight(), c.height) << c.console.columns << "x" << c.console.rows;
  }
}

// The screen goes on from the console's cursor instead of homing, so earlier text there stays in
// place until something is printed over it.
TEST(ScreenStartTest, CursorStartsWhereTheConsoleCursorStands) {
  MemoryHost host(TextSize{}, CellPosition{7, 12});
  Screen screen(host);
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorColumn(), 12);
  screen.PutChar('x');
  EXPECT_EQ(host.CharAt(7, 12), 'x');
  EXPECT_EQ(host.Shape(), CursorShape::kHidden);
}

// The screen becomes 80 by 25 here, so the console's old cursor place is not carried over.
TEST(ScreenStartTest, ConsoleOfAnotherSizeStartsAtHome) {
  MemoryHost host(TextSize{100, 30}, CellPosition{10, 10});
  Screen screen(host);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Row 25 lies outside the window, so the cursor starts on row 24 instead. The scroll that makes
// room for it waits for the first output: then A moves from row 2 to 1 and B from 24 to 23, while
// Z stays on row 25.
TEST(ScreenStartTest, CursorOnBottomRowMovesUpAndTheWindowScrollsAtFirstOperation) {
  MemoryHost host(TextSize{}, CellPosition{25, 4});
  host.SetCell(2, 1, 'A');
  host.SetCell(24, 1, 'B');
  host.SetCell(25, 1, 'Z');
  Screen screen(host);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(host.CharAt(2, 1), 'A');  // nothing yet

  screen.PutChar('x');
  EXPECT_EQ(host.CharAt(1, 1), 'A');
  EXPECT_EQ(host.CharAt(23, 1), 'B');
  // The column is kept: x lands in column 4, where the console's cursor stood.
  EXPECT_EQ(host.RowText(24), "   x" + Blanks(76));
  EXPECT_EQ(host.CharAt(25, 1), 'Z');
}

// Leaves text in the window and on row 25 and a cursor past the last column, so the clear has to
// undo all three.
TEST_F(ScreenTest, ClearScreenBlanksAllRowsAndHomes) {
  FillWindow();
  screen_.MoveCursor(25, 1);
  screen_.PutString("bottom");
  screen_.MoveCursor(5, 80);
  screen_.PutChar('x');  // PendingWrap
  screen_.ClearScreen();
  for (int row = 1; row <= kHeight; ++row) EXPECT_EQ(host_.RowText(row), Blanks(kWidth)) << row;
  for (int column = 1; column <= kWidth; ++column) EXPECT_EQ(host_.AttributeAt(25, column), 7);
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  ExpectHostShows({});
}

// A clear leaves the console alone where nothing has been drawn since the
// last one, but always blanks what the console showed before the first.
TEST(ScreenClearTest, BlanksTheConsoleOnlyWhereSomethingWasDrawn) {
  MemoryHost host;
  // Written straight to the host before the Screen exists, so the Screen has no record of it. The
  // first clear must blank it all the same.
  host.WriteRun(3, 5,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("old"), 3),
                kNormalAttribute);
  Screen screen(host);
  screen.ClearScreen();
  EXPECT_EQ(host.RowText(3), Blanks(kWidth));
  // Serves as the mark: a second clear, and one after nothing but a cursor move, must not blank
  // anything more. The x printed later must make the count rise.
  const int blanks = host.BlankRects();
  screen.ClearScreen();
  screen.MoveCursor(12, 30);
  screen.ClearScreen();
  EXPECT_EQ(host.BlankRects(), blanks);

  screen.MoveCursor(7, 1);
  screen.PutString("x");
  screen.ClearScreen();
  EXPECT_EQ(host.RowText(7), Blanks(kWidth));
  EXPECT_GT(host.BlankRects(), blanks);
}

// Text that a scroll of the whole screen moves into the window is cleared
// with it.
TEST(ScreenClearTest, DrawnRowsMoveWithAScroll) {
  MemoryHost host;
  Screen screen(host);
  screen.ClearScreen();
  screen.MoveCursor(25, 1);
  screen.PutString("bottom");
  // On row 25 the line feed scrolls all 25 rows and carries the text up to row 24. The record of
  // drawn rows has to move along, or the next clear would pass over row 24 and leave the text
  // standing.
  screen.WriteTeletype("\r\n");
  ASSERT_EQ(host.RowText(24), "bottom" + Blanks(74));
  screen.ClearScreen();
  EXPECT_EQ(host.RowText(24), Blanks(kWidth));
  EXPECT_EQ(host.RowText(25), Blanks(kWidth));
}

TEST_F(ScreenTest, ClearScreenRedrawsTheKeyLine) {
  screen_.SetKeyLine(true);
  // Taken before the clear, so the redrawn row is compared with what was really shown.
  const std::string key_line = host_.RowText(25);
  screen_.PutString("text");
  screen_.ClearScreen();
  EXPECT_EQ(host_.RowText(25), key_line);
  EXPECT_EQ(host_.RowText(1), Blanks(kWidth));
}

// Form 0 clears everything and homes. Form 1 has nothing to clear here and leaves the cursor
// alone. Form 2 clears the window and homes but keeps row 25.
TEST_F(ScreenTest, NumberedClearForms) {
  struct Case {
    std::int16_t form;
    bool window_blank;
    bool bottom_blank;
    bool homed;
  };
  const Case cases[] = {
      {0, true, true, true},
      {1, false, false, false},
      {2, true, false, true},
  };
  for (const Case& c : cases) {
    screen_.ClearScreen();
    screen_.MoveCursor(25, 1);
    screen_.PutString("bottom");
    // Text at row 3, column 5 leaves the cursor at column 11, so a cursor found at row 1, column 1
    // can only come from the clear.
    screen_.MoveCursor(3, 5);
    screen_.PutString("window");
    screen_.ClearScreen(c.form);
    EXPECT_EQ(host_.RowText(3) == Blanks(kWidth), c.window_blank) << c.form;
    EXPECT_EQ(host_.RowText(25) == Blanks(kWidth), c.bottom_blank) << c.form;
    EXPECT_EQ(screen_.CursorRow() == 1 && screen_.CursorColumn() == 1, c.homed) << c.form;
  }
}

// A refused form must fail before it touches anything: the text stays and the cursor remains at
// column 5, right behind it.
TEST_F(ScreenTest, OtherClearFormsAreRefusedAndChangeNothing) {
  screen_.PutString("keep");
  // The element type is spelled out because an initializer list needs one type for all its
  // members.
  for (std::int16_t form : {std::int16_t{3}, std::int16_t{-1}, std::int16_t{255}}) {
    EXPECT_EQ(ErrorOf([&] { screen_.ClearScreen(form); }), kIllegalFunctionCall) << form;
    EXPECT_EQ(host_.RowText(1).substr(0, 4), "keep");
    EXPECT_EQ(screen_.CursorColumn(), 5);
  }
}

// A full row leaves PendingWrap; CursorRow answers where the next character
// goes, and the following carriage return makes exactly one new line.
TEST_F(ScreenTest, FullRowLeavesPendingWrap) {
  struct Case {
    std::int16_t row;
    int next_row;        // CursorRow in PendingWrap, and the row after CR
    int written_row_to;  // where the written row stands after the CR
  };
  // From row 1 the next character goes to row 2. On row 24 CursorRow still answers 24, because the
  // window scrolls and the full row moves to 23. Row 25 does not scroll; printing goes on in row
  // 24 and the full row stays.
  const Case cases[] = {{1, 2, 1}, {10, 11, 10}, {23, 24, 23}, {24, 24, 23}, {25, 24, 25}};
  for (const Case& c : cases) {
    screen_.ClearScreen();
    screen_.MoveCursor(c.row, 1);
    screen_.PutString(std::string(kWidth, 'x'));
    // Column 81 is how the pending state shows itself: the row is full, but the move to the next
    // one has not been made.
    EXPECT_EQ(screen_.CursorColumn(), kWidth + 1) << c.row;
    EXPECT_EQ(screen_.CursorRow(), c.next_row) << c.row;
    EXPECT_EQ(host_.RowText(c.row), std::string(kWidth, 'x')) << c.row;

    // Uses up the pending move. If the wrap and the new line both counted, a row would be skipped.
    screen_.NewLine();
    EXPECT_EQ(screen_.CursorRow(), c.next_row) << c.row;
    EXPECT_EQ(screen_.CursorColumn(), 1) << c.row;
    EXPECT_EQ(host_.RowText(c.written_row_to), std::string(kWidth, 'x')) << c.row;
    screen_.PutChar('y');
    EXPECT_EQ(host_.CharAt(c.next_row, 1), 'y') << c.row;
  }
}

// The wrap happens only when y is printed: it goes to row 4, column 1, and the cursor then stands
// behind it.
TEST_F(ScreenTest, PrintedCharacterInPendingWrapStartsTheNextRow) {
  screen_.MoveCursor(3, 1);
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.PutChar('y');
  EXPECT_EQ(host_.RowText(4), "y" + Blanks(79));
  EXPECT_EQ(screen_.CursorRow(), 4);
  EXPECT_EQ(screen_.CursorColumn(), 2);
}

TEST_F(ScreenTest, PrintingPastRow24ScrollsTheWindowOnly) {
  FillWindow();
  screen_.MoveCursor(25, 1);
  screen_.PutString("bottom");
  screen_.MoveCursor(24, 2);
  // With the letter X in column 1, these 79 characters fill row 24 up to column 80. Nothing
  // scrolls until the y that follows.
  screen_.PutString(std::string(kWidth - 1, 'x'));
  screen_.PutChar('y');
  EXPECT_EQ(host_.CharAt(1, 1), 'B');
  EXPECT_EQ(host_.RowText(23), "X" + std::string(kWidth - 1, 'x'));
  EXPECT_EQ(host_.RowText(24), "y" + Blanks(79));
  EXPECT_EQ(host_.RowText(25), "bottom" + Blanks(74));
  EXPECT_EQ(screen_.CursorRow(), 24);
  EXPECT_EQ(screen_.CursorColumn(), 2);
  // The letters moved up by one, the full row is now row 23, y begins row 24 and row 25 is
  // unchanged.
  std::vector<std::string> rows = WindowLetters(2, 22);  // B to W in rows 1 to 22
  rows.push_back("X" + std::string(kWidth - 1, 'x'));
  rows.emplace_back("y");
  rows.emplace_back("bottom");
  ExpectHostShows(rows);
}

// A carriage return on row 24 or on row 25 ends at row 24, column 1, with the window scrolled once
// and row 25 left as it was.
TEST_F(ScreenTest, NewLineOnRows24And25ScrollsTheWindow) {
  struct Case {
    std::int16_t row;
  };
  for (const Case c : {Case{24}, Case{25}}) {
    screen_.ClearScreen();
    // Puts X on row 24, so finding it on row 23 shows a scroll by exactly one row.
    FillWindow();
    screen_.MoveCursor(25, 1);
    screen_.PutString("bottom");
    screen_.MoveCursor(c.row, 5);
    screen_.PutChar(13);
    EXPECT_EQ(screen_.CursorRow(), 24) << c.row;
    EXPECT_EQ(screen_.CursorColumn(), 1) << c.row;
    EXPECT_EQ(host_.CharAt(1, 1), 'B') << c.row;
    EXPECT_EQ(host_.CharAt(23, 1), 'X') << c.row;
    EXPECT_EQ(host_.RowText(24), Blanks(kWidth)) << c.row;
    EXPECT_EQ(host_.RowText(25), "bottom" + Blanks(74)) << c.row;
  }
}

// An Arg without a value leaves that setting as it is. The KeyLine is switched before the call,
// because it decides whether row 25 may be used.
struct MoveCase {
  const char* name;
  Arg row, column, visible, start_line, stop_line;
  bool key_line;
  bool accepted;
};

TEST_F(ScreenTest, MoveCursorChecksItsArguments) {
  const Arg none;
  const MoveCase cases[] = {
      {"row 1 column 1", 1, 1, none, none, none, false, true},
      {"row 24 column 80", 24, 80, none, none, none, false, true},
      {"row 25 without KeyLine", 25, 1, none, none, none, false, true},
      {"row 25 with KeyLine", 25, 1, none, none, none, true, false},
      {"row 24 with KeyLine", 24, 1, none, none, none, true, true},
      {"row 0", 0, 1, none, none, none, false, false},
      {"row 26", 26, 1, none, none, none, false, false},
      {"column 0", 1, 0, none, none, none, false, false},
      {"column 81", 1, 81, none, none, none, false, false},
      {"row 256", 256, 1, none, none, none, false, false},
      {"row -1", -1, 1, none, none, none, false, false},
      {"column -1", none, -1, none, none, none, false, false},
      {"visible 0", 2, 2, 0, none, none, false, true},
      {"visible 1", 2, 2, 1, none, none, false, true},
      {"visible 2", 2, 2, 2, none, none, false, false},
      {"visible 256", 2, 2, 256, none, none, false, false},
      {"start 0 stop 31", 2, 2, none, 0, 31, false, true},
      {"start 31", 2, 2, none, 31, none, false, true},
      {"start 32", 2, 2, none, 32, none, false, false},
      {"stop 32", 2, 2, none, 0, 32, false, false},
      {"stop without start", 2, 2, none, none, 7, false, false},
      {"start -1", 2, 2, none, -1, none, false, false},
      {"fine place, bad start", 3, 3, none, 40, none, false, false},
  };
  for (const MoveCase& c : cases) {
    screen_.ClearScreen();
    screen_.SetKeyLine(c.key_line);
    // After the a the cursor is at row 10, column 11. These are the values expected wherever an
    // argument is left out or the call is refused.
    screen_.MoveCursor(10, 10);
    screen_.PutChar('a');
    // Moving the cursor must write no cell, whether the call is accepted or refused.
    const int writes = host_.CellWrites();
    const ErrorCode code =
        ErrorOf([&] { screen_.MoveCursor(c.row, c.column, c.visible, c.start_line, c.stop_line); });
    if (c.accepted) {
      EXPECT_EQ(code, 0) << c.name;
      EXPECT_EQ(screen_.CursorRow(), c.row.value_or(10)) << c.name;
      EXPECT_EQ(screen_.CursorColumn(), c.column.value_or(11)) << c.name;
    } else {
      EXPECT_EQ(code, kIllegalFunctionCall) << c.name;
      EXPECT_EQ(screen_.CursorRow(), 10) << c.name;
      EXPECT_EQ(screen_.CursorColumn(), 11) << c.name;
    }
    EXPECT_EQ(host_.CellWrites(), writes) << c.name;
    // Hides the cursor that a case may have made visible, so that the next one starts from the
    // same state.
    screen_.MoveCursor(none, none, 0);
  }
}

// With the wrap pending CursorRow would answer 7, yet naming only a column stays on the full row
// 6.
TEST_F(ScreenTest, MoveCursorWithOnlyAColumnKeepsTheRowAndEndsPendingWrap) {
  screen_.MoveCursor(6, 1);
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.MoveCursor(std::nullopt, 30);
  EXPECT_EQ(screen_.CursorRow(), 6);
  EXPECT_EQ(screen_.CursorColumn(), 30);
}

// The row changes but the column is still past the end, so CursorRow answers 13 and the next
// character goes to row 13, column 1, not to row 12.
TEST_F(ScreenTest, MoveCursorWithOnlyARowKeepsPendingWrap) {
  screen_.MoveCursor(6, 1);
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.MoveCursor(12, std::nullopt);
  EXPECT_EQ(screen_.CursorColumn(), kWidth + 1);
  EXPECT_EQ(screen_.CursorRow(), 13);
  screen_.PutChar('y');
  EXPECT_EQ(host_.CharAt(13, 1), 'y');
}

// The label takes 27 columns, so columns 28 and 29 stay blank and the target fills 30 to 35. A row
// read from CursorRow can be passed straight back as long as no wrap is pending.
TEST_F(ScreenTest, MoveToColumn30ContinuesTheSameRow) {
  screen_.MoveCursor(4, 1);
  const std::string label = " .0123    0.9000  neuron 10";
  screen_.PutString(label);
  const std::int16_t row = screen_.CursorRow();
  screen_.MoveCursor(row, 30);
  screen_.PutString("target");
  EXPECT_EQ(host_.RowText(4), label + "  target" + Blanks(kWidth - 35));
}

TEST_F(ScreenTest, VisibleOptionShowsTheCursorOutsideLineInput) {
  screen_.MoveCursor(3, 4, 1);
  EXPECT_EQ(host_.Shape(), CursorShape::kUnderline);
  EXPECT_EQ(host_.CursorPlace().row, 3);
  EXPECT_EQ(host_.CursorPlace().column, 4);
  screen_.MoveCursor(std::nullopt, std::nullopt, std::nullopt, 0, 7);
  EXPECT_EQ(host_.Shape(), CursorShape::kHalfBlock);
  screen_.MoveCursor(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(host_.Shape(), CursorShape::kHidden);
}

// One row per code that acts, plus samples of printed control codes.
struct CodeCase {
  std::uint8_t code;
  int row, column;          // before
  int end_row, end_column;  // after, as CursorRow and CursorColumn answer
  bool glyph;               // the code itself lands in the start cell
  int bells;
};

// Code 7 rings, 9 goes to the next tab stop, 10 and 13 start a new line and 11 homes. Codes 28 to
// 31 step right, left, up and down; right and left pass over row ends, as 29 does from row 10,
// column 1 to row 9, column 80. At an edge they stay: 28 at row 24, column 80, 30 on row 1 and 31
// on row 24. Codes 0, 8, 14 and 27 print their glyph.
TEST_F(ScreenTest, EveryControlCodeHasItsEffect) {
  const CodeCase cases[] = {
      {7, 10, 5, 10, 5, false, 1},    {9, 10, 5, 10, 9, false, 0},    {9, 10, 9, 10, 17, false, 0},
      {9, 10, 73, 11, 81, false, 0},  {9, 10, 80, 11, 81, false, 0},  {10, 10, 5, 11, 1, false, 0},
      {13, 10, 5, 11, 1, false, 0},   {11, 10, 5, 1, 1, false, 0},    {11, 25, 5, 1, 1, false, 0},
      {28, 10, 5, 10, 6, false, 0},   {28, 10, 80, 11, 1, false, 0},  {28, 10, 81, 11, 1, false, 0},
      {28, 24, 80, 24, 80, false, 0}, {28, 25, 80, 25, 80, false, 0}, {29, 10, 5, 10, 4, false, 0},
      {29, 10, 1, 9, 80, false, 0},   {29, 10, 81, 10, 79, false, 0}, {29, 1, 1, 1, 1, false, 0},
      {29, 25, 1, 24, 80, false, 0},  {30, 10, 5, 9, 5, false, 0},    {30, 1, 5, 1, 5, false, 0},
      {30, 25, 5, 24, 5, false, 0},   {31, 10, 5, 11, 5, false, 0},   {31, 24, 5, 24, 5, false, 0},
      {31, 25, 5, 25, 5, false, 0},   {8, 10, 5, 10, 6, true, 0},     {0, 10, 5, 10, 6, true, 0},
      {27, 10, 5, 10, 6, true, 0},    {14, 10, 5, 10, 6, true, 0},    {32, 10, 5, 10, 6, true, 0},
      {255, 10, 80, 11, 81, true, 0},
  };
  for (const CodeCase& c : cases) {
    screen_.ClearScreen();
    // SetCursor also takes column 81, the pending state, which MoveCursor refuses; several cases
    // start there.
    screen_.SetCursor(c.row, c.column);
    // The host's count runs on over all cases, so only the difference belongs to this code.
    const int bells = host_.BellCount();
    screen_.PutChar(c.code);
    const std::string where = "code " + std::to_string(c.code) + " at " + std::to_string(c.row) +
                              "," + std::to_string(c.column);
    EXPECT_EQ(screen_.CursorRow(), c.end_row) << where;
    EXPECT_EQ(screen_.CursorColumn(), c.end_column) << where;
    EXPECT_EQ(host_.BellCount() - bells, c.bells) << where;
    if (c.glyph) {
      EXPECT_EQ(host_.CharAt(c.row, c.column), c.code) << where;
    }
  }
}

// Tab does not just move the cursor. From column 73 it writes blanks over columns 73 to 80, which
// fills the row and leaves the wrap pending.
TEST_F(ScreenTest, TabPrintsBlanksOverOldText) {
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.MoveCursor(1, 73);
  screen_.PutChar(9);
  EXPECT_EQ(host_.RowText(1), std::string(72, 'x') + Blanks(8));
  EXPECT_EQ(screen_.CursorColumn(), kWidth + 1);
  EXPECT_EQ(screen_.CursorRow(), 2);
}

// Code 12 has the effect of ClearScreen: every row is blanked and the cursor returns to row 1.
TEST_F(ScreenTest, FormFeedClearsTheScreen) {
  FillWindow();
  screen_.PutChar(12);
  for (int row = 1; row <= kHeight; ++row) EXPECT_EQ(host_.RowText(row), Blanks(kWidth));
  EXPECT_EQ(screen_.CursorRow(), 1);
}

// Printed codes land in the grid with attribute 7; acting codes print nothing.
TEST_F(ScreenTest, EveryCodeThroughPutChar) {
  // The ten codes that act. Backspace (8) and Escape (27) are not among them and print a glyph
  // like the rest.
  const auto acts = [](int code) {
    return code == 7 || code == 9 || (code >= 10 && code <= 13) || (code >= 28 && code <= 31);
  };
  for (int code = 0; code <= 255; ++code) {
    screen_.ClearScreen();
    screen_.MoveCursor(10, 5);
    screen_.PutChar(static_cast<std::uint8_t>(code));
    if (acts(code)) {
      for (int row = 1; row <= kHeight; ++row) {
        // An acting code must not appear as a character in any row, not just at the cursor.
        ASSERT_EQ(host_.RowText(row).find(static_cast<char>(code)), std::string::npos) << code;
      }
    } else {
      EXPECT_EQ(host_.CharAt(10, 5), code);
      EXPECT_EQ(host_.AttributeAt(10, 5), 7) << code;
      EXPECT_EQ(screen_.CursorColumn(), 6) << code;
      EXPECT_EQ(screen_.CursorRow(), 10) << code;
    }
    // Ten rows, of which only the last can hold something: four blanks and the code in column 5.
    // For acting codes the whole grid must be blank.
    std::vector<std::string> rows(10);
    if (!acts(code)) rows.back() = "    " + std::string(1, static_cast<char>(code));
    ExpectHostShows(rows);
  }
}

// Ten characters from column 71 end exactly in column 80. They must go to the host as one run with
// no single cell writes, and still leave the wrap pending.
TEST_F(ScreenTest, PutStringWritesAFittingRunInOneStep) {
  const int cells = host_.CellWrites();
  const int runs = host_.RunWrites();
  screen_.MoveCursor(2, 71);
  screen_.PutString("0123456789");
  EXPECT_EQ(host_.RunWrites() - runs, 1);
  EXPECT_EQ(host_.CellWrites(), cells);
  EXPECT_EQ(screen_.CursorColumn(), kWidth + 1);
  EXPECT_EQ(host_.RowText(2).substr(70), "0123456789");
}

// The run and the character-by-character path give the same screen.
TEST(ScreenPutStringTest, SameScreenAsPutCharForEachCharacter) {
  const std::string texts[] = {
      "",          "abc",        std::string(80, 'w'), std::string(81, 'v'),
      "tab\there", "line\rnext", "\x1c\x1d moves",     "\xb0\xb1\xdb high codes"};
  // The start is on row 24, where going past the end scrolls the window. Column 81 begins with a
  // wrap pending, and from column 1 the 80 and 81 character texts fill the row exactly and run one
  // over.
  for (int column : {1, 40, 75, 80, 81}) {
    for (const std::string& text : texts) {
      // Two separate hosts get the same start. One receives the text whole, the other one
      // character at a time, and then all rows and both cursors must agree.
      MemoryHost run_host;
      MemoryHost char_host;
      Screen run_screen(run_host);
      Screen char_screen(char_host);
      run_screen.ClearScreen();
      char_screen.ClearScreen();
      run_screen.SetCursor(24, column);
      char_screen.SetCursor(24, column);
      run_screen.PutString(text);
      for (char c : text) char_screen.PutChar(static_cast<std::uint8_t>(c));
      for (int row = 1; row <= kHeight; ++row) {
        ASSERT_EQ(run_host.RowText(row), char_host.RowText(row)) << text << " from " << column;
      }
      EXPECT_EQ(run_screen.CursorRow(), char_screen.CursorRow()) << text;
      EXPECT_EQ(run_screen.CursorColumn(), char_screen.CursorColumn()) << text;
    }
  }
}

// Each number stands at the start of a field eight columns wide, so ten keys fill 80 columns.
// Drawing row 25 must leave the cursor where it was.
TEST_F(ScreenTest, KeyLineShowsTheKeyNumbers) {
  screen_.MoveCursor(7, 9);
  screen_.SetKeyLine(true);
  std::string expected;
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    expected += field + Blanks(8 - static_cast<int>(field.size()));
  }
  EXPECT_TRUE(screen_.KeyLineOn());
  EXPECT_EQ(host_.RowText(25), expected);
  for (int column = 1; column <= kWidth; ++column) EXPECT_EQ(host_.AttributeAt(25, column), 7);
  EXPECT_EQ(screen_.CursorRow(), 7);
  EXPECT_EQ(screen_.CursorColumn(), 9);

  screen_.SetKeyLine(false);
  EXPECT_FALSE(screen_.KeyLineOn());
  EXPECT_EQ(host_.RowText(25), Blanks(kWidth));
}

// Forty columns hold five fields of eight.
TEST(ScreenKeyLineTest, FortyColumnsShowFiveKeys) {
  MemoryHost host(TextSize{40, 25});
  Screen screen(host);
  screen.SetKeyLine(true);
  EXPECT_EQ(host.RowText(25), "1       2       3       4       5       ");
}

// Switching off blanks row 25 only if the KeyLine was on; otherwise text printed there by the
// program would be lost.
TEST_F(ScreenTest, SwitchingAnOffKeyLineOffLeavesTheBottomRow) {
  screen_.MoveCursor(25, 1);
  screen_.PutString("bottom");
  screen_.SetKeyLine(false);
  EXPECT_EQ(host_.RowText(25).substr(0, 6), "bottom");
}

TEST_F(ScreenTest, BeepSoundsTheBellAndKeepsTheCursor) {
  screen_.MoveCursor(3, 3);
  screen_.Beep();
  EXPECT_EQ(host_.BellCount(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 3);
}

// While hidden, the host's cursor is not moved along with the text. The Screen tracks its own
// place, and the host's place must still be the one saved at the start.
TEST_F(ScreenTest, CursorStaysHiddenAndUnplacedWhileWriting) {
  const CellPosition before = host_.CursorPlace();
  screen_.MoveCursor(5, 5);
  screen_.PutString("some text\r");
  screen_.PutChar('x');
  EXPECT_EQ(host_.Shape(), CursorShape::kHidden);
  EXPECT_EQ(host_.CursorPlace().row, before.row);
  EXPECT_EQ(host_.CursorPlace().column, before.column);
}

// Column 81 does not exist on the console, so a visible cursor is shown on the last character, in
// column 80 of row 5. Once visible, it follows a SetCursor at once.
TEST_F(ScreenTest, LineEditorShapeShowsTheCursorInTheLastColumnWhenPending) {
  screen_.MoveCursor(5, 1);
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.SetCursorShape(CursorShape::kHalfBlock);
  EXPECT_EQ(host_.Shape(), CursorShape::kHalfBlock);
  EXPECT_EQ(host_.CursorPlace().row, 5);
  EXPECT_EQ(host_.CursorPlace().column, kWidth);
  screen_.SetCursor(6, 3);
  EXPECT_EQ(host_.CursorPlace().row, 6);
  EXPECT_EQ(host_.CursorPlace().column, 3);
  screen_.SetCursorShape(CursorShape::kHidden);
  EXPECT_EQ(host_.Shape(), CursorShape::kHidden);
}

// Unlike printing, teletype output scrolls all 25 rows: the row with A is lost, the text of row 25
// moves up to 24, and report takes its place.
TEST_F(ScreenTest, TeletypeScrollsTheWholeScreen) {
  FillWindow();
  screen_.MoveCursor(25, 1);
  screen_.PutString("bottom");
  screen_.WriteTeletype("\r\nreport");
  EXPECT_EQ(host_.CharAt(1, 1), 'B');
  EXPECT_EQ(host_.CharAt(23, 1), 'X');
  EXPECT_EQ(host_.RowText(24), "bottom" + Blanks(74));
  EXPECT_EQ(host_.RowText(25), "report" + Blanks(74));
  EXPECT_EQ(screen_.CursorRow(), 25);
  EXPECT_EQ(screen_.CursorColumn(), 7);
  std::vector<std::string> rows = WindowLetters(2, 23);  // B to X in rows 1 to 23
  rows.emplace_back("bottom");
  rows.emplace_back("report");
  ExpectHostShows(rows);
}

// The line feed keeps the column, so c and d land in columns 3 and 4 of row 4. After the carriage
// return E goes to column 1, and codes 7 and 8 are written as glyphs in columns 2 and 3, the
// latter over the c. No bell sounds.
TEST_F(ScreenTest, TeletypeCarriageReturnAndLineFeedAreSeparate) {
  screen_.MoveCursor(3, 1);
  screen_.WriteTeletype("ab\ncd\rE\a\b");
  EXPECT_EQ(host_.RowText(3), "ab" + Blanks(78));
  EXPECT_EQ(host_.RowText(4), "E\a\bd" + Blanks(76));
  EXPECT_EQ(host_.BellCount(), 0);
}

// The pending wrap is carried out first, so the text starts on row 4 and does not overwrite the
// end of the full row.
TEST_F(ScreenTest, TeletypeContinuesAfterPendingWrapOnTheNextRow) {
  screen_.MoveCursor(3, 1);
  screen_.PutString(std::string(kWidth, 'x'));
  screen_.WriteTeletype("*Break*");
  EXPECT_EQ(host_.RowText(3), std::string(kWidth, 'x'));
  EXPECT_EQ(host_.RowText(4), "*Break*" + Blanks(73));
}

// Leaves the console ready for whatever runs next: row 25 blank, and the cursor visible at the
// place the Screen had reached, though it was hidden until then.
TEST_F(ScreenTest, RestoreAtExitShowsTheCursorAndRemovesTheKeyLine) {
  screen_.SetKeyLine(true);
  screen_.MoveCursor(8, 12);
  screen_.RestoreAtExit();
  EXPECT_FALSE(screen_.KeyLineOn());
  EXPECT_EQ(host_.RowText(25), Blanks(kWidth));
  EXPECT_EQ(host_.Shape(), CursorShape::kUnderline);
  EXPECT_EQ(host_.CursorPlace().row, 8);
  EXPECT_EQ(host_.CursorPlace().column, 12);
}

}  // namespace
}  // namespace digipat
