// Tests of print items: columns, zones, the fit test and formatted mode.
#include "print/print_statement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_of.hpp"
#include "runtime/error_code.hpp"

namespace digipat {
namespace {

// A line-recording target: a character in the last column leaves the column
// at width + 1, and the next character goes to a new line first.
class FakeTarget : public PrintTarget {
 public:
  explicit FakeTarget(int width = 80) : width_(width) {}

  // The wrap test comes before the write, so a line that is exactly full adds no empty row. With a
  // width of 80, 100 characters from column 1 give rows of 80 and 20.
  void PutChar(std::uint8_t code) override {
    if (column_ > width_) NewLine();
    rows.back() += static_cast<char>(code);
    ++column_;
  }
  // Going through PutChar makes strings wrap at the same column as single characters.
  void PutString(std::string_view text) override {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  }
  void NewLine() override {
    rows.emplace_back();
    column_ = 1;
  }
  int CursorColumn() const override { return column_; }
  int ScreenWidth() const override { return width_; }

  // One empty row exists from the start, so rows.back() is valid before the first NewLine.
  std::vector<std::string> rows{""};

 private:
  int width_;
  // Counted from 1, it runs up to width_ + 1, the state of a full line whose wrap is still due.
  int column_ = 1;
};

class PrintStatementTest : public ::testing::Test {
 protected:
  // Puts the cursor in `column` of the current row with a run of "x".
  void MoveTo(int column) {
    // The run is column - 1 characters long, so the cursor must be in column 1 beforehand; the
    // assertion below catches any other start.
    statement_.PrintItem(PrintValue::Text(std::string(static_cast<std::size_t>(column - 1), 'x')),
                         PrintSeparator::kSemicolon);
    ASSERT_EQ(target_.CursorColumn(), column);
  }

  FakeTarget target_;
  // Declared after target_ because members are built in order of declaration and this one is built
  // over the target.
  PrintStatement statement_{target_};
};

// Zones are 14 columns wide and start at 1, 15, 29 and so on. The twelve letters and " 5 " end
// with the cursor in column 16, so the comma writes 13 blanks to reach 29. With " 1000 " the
// cursor is in column 19, and the comma still leads to 29, which keeps the second label in place.
TEST_F(PrintStatementTest, PassLineColumnByColumn) {
  statement_.PrintItem(PrintValue::Text("Pass number "), PrintSeparator::kSemicolon);
  EXPECT_EQ(target_.CursorColumn(), 13);
  statement_.PrintItem(PrintValue::Single(5.0F), PrintSeparator::kComma);
  EXPECT_EQ(target_.rows[0], "Pass number  5 " + std::string(13, ' '));
  EXPECT_EQ(target_.CursorColumn(), 29);
  statement_.PrintItem(PrintValue::Text("Character number "), PrintSeparator::kSemicolon);
  EXPECT_EQ(target_.CursorColumn(), 46);
  statement_.PrintItem(PrintValue::Single(3.0F), PrintSeparator::kLineEnd);
  EXPECT_EQ(target_.rows[0], "Pass number  5              Character number  3 ");
  EXPECT_EQ(target_.rows.size(), 2U);
  EXPECT_EQ(target_.CursorColumn(), 1);

  statement_.PrintItem(PrintValue::Text("Pass number "), PrintSeparator::kSemicolon);
  statement_.PrintItem(PrintValue::Single(1000.0F), PrintSeparator::kComma);
  statement_.PrintItem(PrintValue::Text("Character number "), PrintSeparator::kSemicolon);
  EXPECT_EQ(target_.rows[1].find("Character"), 28U);  // column 29
}

// A free-format number has a sign position in front, blank unless negative, and one blank after
// it. The lowest Int32 is written as a subtraction because 2147483648 does not fit an int.
TEST_F(PrintStatementTest, NumberItemTexts) {
  const struct {
    PrintValue value;
    const char* text;
  } cases[] = {
      {PrintValue::Single(-2.0F), "-2 "},    {PrintValue::Single(0.0F), " 0 "},
      {PrintValue::Int16(5), " 5 "},         {PrintValue::Int16(-32768), "-32768 "},
      {PrintValue::Int32(0), " 0 "},         {PrintValue::Int32(-2147483647 - 1), "-2147483648 "},
      {PrintValue::Double(1e16), " 1D+16 "},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeItemText(c.value).View(), c.text) << c.text;
}

// The empty text writes nothing, yet its separator still takes effect; other tests use this item
// to end a row.
TEST_F(PrintStatementTest, EmptyTextWithLineEndMakesAnEmptyLine) {
  statement_.PrintItem(PrintValue::Text(""), PrintSeparator::kLineEnd);
  EXPECT_EQ(target_.rows, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(target_.CursorColumn(), 1);
}

// Left is the number of columns from the cursor to the end of the line, 80 - 78 + 1 = 3 at column
// 78. The trailing blank counts towards the width, so " 1 " needs all three.
TEST_F(PrintStatementTest, FitTestAtTheEndOfTheLine) {
  MoveTo(78);
  statement_.PrintItem(PrintValue::Single(1.0F), PrintSeparator::kSemicolon);  // Left 3: fits
  EXPECT_EQ(target_.rows.size(), 1U);
  EXPECT_EQ(target_.CursorColumn(), 81);
  statement_.PrintItem(PrintValue::Text("a"), PrintSeparator::kSemicolon);  // full line: Left 0
  EXPECT_EQ(target_.rows, (std::vector<std::string>{std::string(77, 'x') + " 1 ", "a"}));

  // MoveTo counts from column 1, so the row holding "a" has to be ended first.
  statement_.PrintItem(PrintValue::Text(""), PrintSeparator::kLineEnd);
  MoveTo(79);
  statement_.PrintItem(PrintValue::Single(1.0F), PrintSeparator::kSemicolon);  // Left 2
  EXPECT_EQ(target_.rows.back(), " 1 ");
  EXPECT_EQ(target_.rows[target_.rows.size() - 2], std::string(78, 'x'));
}

// At column 60 only 21 columns are left, so the 30 letters move to a new row as a whole. The 100
// letters fit on no line; from column 1 they start at once, without an empty row before them, and
// the target wraps them.
TEST_F(PrintStatementTest, LongTextStartsANewLineOrWrapsFromColumnOne) {
  MoveTo(60);
  statement_.PrintItem(PrintValue::Text(std::string(30, 'a')), PrintSeparator::kSemicolon);
  EXPECT_EQ(target_.rows.size(), 2U);
  EXPECT_EQ(target_.rows[1], std::string(30, 'a'));

  statement_.PrintItem(PrintValue::Text(""), PrintSeparator::kLineEnd);
  statement_.PrintItem(PrintValue::Text(std::string(100, 'b')), PrintSeparator::kSemicolon);
  EXPECT_EQ(target_.rows[2], std::string(80, 'b'));
  EXPECT_EQ(target_.rows[3], std::string(20, 'b'));
}

TEST_F(PrintStatementTest, CommaMovesToTheNextZoneOrLine) {
  // On a line of 28 a comma in columns 1 to 14 finds just the room it needs:
  // the blanks to the next zone and a whole zone after them.
  const struct {
    // The column in which the comma acts, reached by printing from - 1 characters in the same
    // item.
    int from;
    int to;  // 0: a new line is started
    int width = 80;
  } cases[] = {{1, 15}, {14, 15}, {15, 29},    {29, 43},     {56, 57},   {57, 0},
               {70, 0}, {81, 0},  {1, 15, 28}, {14, 15, 28}, {15, 0, 28}};
  // A move needs the blanks to the next zone plus 14 columns. At 56 that is 1 + 14 = 15 of the 25
  // left, so the cursor goes to 57; at 57 it is 14 + 14 = 28 with only 24 left, so a new line
  // starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    FakeTarget target(c.width);
    PrintStatement statement(target);
    if (c.from == 81) {
      statement.PrintItem(PrintValue::Text(std::string(80, 'x')), PrintSeparator::kComma);
    } else {
      statement.PrintItem(PrintValue::Text(std::string(static_cast<std::size_t>(c.from - 1), 'x')),
                          PrintSeparator::kComma);
    }
    if (c.to == 0) {
      EXPECT_EQ(target.rows.size(), 2U) << c.from;
      EXPECT_EQ(target.CursorColumn(), 1) << c.from;
      // The old row holds just the text: when the comma starts a new line, no blanks are written
      // first.
      EXPECT_EQ(target.rows[0].size(), static_cast<std::size_t>(c.from - 1)) << c.from;
    } else {
      EXPECT_EQ(target.rows.size(), 1U) << c.from;
      EXPECT_EQ(target.CursorColumn(), c.to) << c.from;
    }
  }
}

// Column 1 is the exception to the room rule: 14 + 14 = 28 exceeds the 20 columns, but the cursor
// stays where it is instead of leaving an empty row behind.
TEST(PrintStatement, CommaInColumnOneOnANarrowLineDoesNothing) {
  FakeTarget target(20);
  PrintStatement statement(target);
  statement.PrintItem(PrintValue::Text(""), PrintSeparator::kComma);
  EXPECT_EQ(target.CursorColumn(), 1);
  EXPECT_EQ(target.rows.size(), 1U);
  statement.PrintItem(PrintValue::Text("a"), PrintSeparator::kComma);  // Left 19 < 13 + 14
  EXPECT_EQ(target.rows.size(), 2U);
}

// Three columns are left for the five characters of ".5000", so the target splits the text after
// ".50". In free format the whole item would have moved to the next row.
TEST_F(PrintStatementTest, FormattedItemsHaveNoFitTestAndNoTrailingBlank) {
  MoveTo(78);
  statement_.BeginFormattedPrint(".####");
  statement_.PrintItem(PrintValue::Single(0.5F), PrintSeparator::kSemicolon);
  // A semicolon leaves the formatted statement open, so it is ended explicitly here; otherwise the
  // next item would still use the pattern.
  statement_.EndPrintStatement();
  EXPECT_EQ(target_.rows, (std::vector<std::string>{std::string(77, 'x') + ".50", "00"}));
  EXPECT_FALSE(statement_.IsFormatted());

  statement_.PrintItem(PrintValue::Single(0.5F), PrintSeparator::kLineEnd);  // free format again
  EXPECT_EQ(target_.rows[1], "00 .5 ");
}

// Separators work in formatted mode as in free format: " 7" ends with the cursor in column 4, and
// the comma adds 11 blanks to reach 15. The second item starts the pattern again.
TEST_F(PrintStatementTest, FormattedStatementWithSeparators) {
  statement_.PrintItem(PrintValue::Text("n"), PrintSeparator::kSemicolon);
  statement_.BeginFormattedPrint("##");
  statement_.PrintItem(PrintValue::Int16(7), PrintSeparator::kComma);
  EXPECT_EQ(target_.CursorColumn(), 15);
  statement_.PrintItem(PrintValue::Int16(8), PrintSeparator::kLineEnd);
  // The line end has closed the formatted statement by itself, which the blank after 9 in the last
  // item confirms.
  EXPECT_FALSE(statement_.IsFormatted());
  statement_.PrintItem(PrintValue::Int16(9), PrintSeparator::kLineEnd);
  EXPECT_EQ(target_.rows,
            (std::vector<std::string>{"n 7" + std::string(11, ' ') + " 8", " 9 ", ""}));
}

TEST_F(PrintStatementTest, FormattedErrorsLeaveTheirText) {
  const struct {
    const char* pattern;
    PrintValue value;
    const char* written;
    ErrorCode code;
  } cases[] = {
      {"", PrintValue::Single(1.0F), "", kIllegalFunctionCall},
      {"abc", PrintValue::Single(1.0F), "abc", kIllegalFunctionCall},
      {"x#########################", PrintValue::Single(1.0F), "x", kIllegalFunctionCall},
      {"x#", PrintValue::Text("a"), "x", kTypeMismatch},
      {"y&", PrintValue::Single(1.0F), "y", kTypeMismatch},
  };
  for (const auto& c : cases) {
    // Each case gets its own target and statement, so neither text nor pattern state left by an
    // error reaches the next one.
    FakeTarget target;
    PrintStatement statement(target);
    statement.BeginFormattedPrint(c.pattern);
    EXPECT_EQ(testing::ErrorOf([&] { statement.PrintItem(c.value, PrintSeparator::kSemicolon); }),
              c.code)
        << c.pattern;
    // Literal text in front of the failing field is already on the target when the error is
    // raised, and it stays there.
    EXPECT_EQ(target.rows[0], c.written) << c.pattern;
  }
}

}  // namespace
}  // namespace digipat
