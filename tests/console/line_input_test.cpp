// Tests of the line input: prompts, items of every type, answers asked again.
#include "console/line_input.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "error_of.hpp"
#include "memory_host.hpp"
#include "runtime/error_code.hpp"
#include "runtime/key_events.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

constexpr Key kEnter = Key::Character(13);
// With this list an answer must hold exactly one number that, once rounded, lies between -32768
// and 32767.
constexpr std::array<ValueKind, 1> kOneInt16 = {ValueKind::kInt16};

// Runs LineInput on a real editor and text output over a host in memory. Answers are queued before
// the call, because one call may read several of them until one is accepted; the tests then check
// the values and what the rows show.
class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_.ClearScreen(); }

  // Queues one answer with its Enter. Calling it again queues the answer for the next time the
  // prompt appears.
  void Type(std::string_view text) {
    host_.PushText(text);
    host_.PushKey(kEnter);
  }

  // Returns the values of the accepted answer only; refused ones leave their trace just on the
  // screen. An empty prompt still shows "? ".
  std::vector<InputValue> Ask(std::span<const ValueKind> items, std::string_view prompt = "",
                              LineInputFlags flags = {}) {
    return LineInput(output_, editor_, prompt, flags, items);
  }

  std::int16_t AskInt16() {
    const std::vector<InputValue> values = Ask(kOneInt16);
    EXPECT_EQ(values.size(), 1U);
    // Both at() and std::get throw when the value is missing or is text, so the test fails instead
    // of reading something undefined.
    const auto& number = std::get<NumberValue>(values.at(0));
    EXPECT_EQ(number.Type(), ValueKind::kInt16);
    return number.AsInt16();
  }

  ErrorCode AskError() {
    return testing::ErrorOf([&] { Ask(kOneInt16); });
  }

  // The rows from the first one down to the last non-blank row, each without
  // its trailing blanks.
  std::vector<std::string> Rows() const {
    // Stops before the last screen row, which is not part of the scrolling window. Blank rows
    // between texts are kept as "", since the redo messages have one above them; only those at the
    // end are dropped.
    std::vector<std::string> rows;
    for (int row = 1; row < screen_.ScreenHeight(); ++row) {
      std::string text = host_.RowText(row);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  MemoryHost host_;
  Screen screen_{host_};
  KeyEvents events_;
  testing::NoWait waiter_;
  // Built before a test body can redirect standard output. Tests of redirected output therefore
  // make their own TextOutput after setting the host's flags.
  TextOutput output_{screen_, host_, events_, nullptr};
  LineEditor editor_{screen_, host_, events_, waiter_};
};

struct SeedCase {
  const char* typed;
  std::int16_t value;
};

// Halves round to the even number: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Blanks are dropped
// even inside a number, so "1 2" is 12, and an empty or blank answer counts as 0.
TEST_F(LineInputTest, SeedAnswers) {
  const std::vector<SeedCase> cases = {
      {"12345", 12345}, {"-32768", -32768}, {"32767", 32767}, {"-5.6", -6}, {"2.5", 2},
      {"3.5", 4},       {"1E3", 1000},      {"", 0},          {"   ", 0},   {" -7 ", -7},
      {"+5", 5},        {"1 2", 12},        {"-0.5", 0},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.typed);
    screen_.ClearScreen();
    Type(c.typed);
    EXPECT_EQ(AskInt16(), c.value);
    std::string prompt_row = std::string("? ") + c.typed;
    // For a blank answer this leaves just "?", which matches the trimmed row.
    prompt_row.erase(prompt_row.find_last_not_of(' ') + 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{prompt_row});
    EXPECT_EQ(screen_.CursorRow(), 2);
    EXPECT_EQ(screen_.CursorColumn(), 1);
  }
}

struct RedoCase {
  const char* typed;
  std::vector<std::string> rows;  // after a second answer of 7
};

// The range is checked after rounding: 32767.5 becomes 32768 and overflows. A fraction marked with
// % is a type mismatch. Text that is no number, or a wrong number of items, gets only the redo
// message; "1," counts as two items.
TEST_F(LineInputTest, BadAnswersAreAskedAgain) {
  const std::vector<RedoCase> cases = {
      {"40000", {"? 40000", "", "Overflow", "Redo from start", "? 7"}},
      {"32767.5", {"? 32767.5", "", "Overflow", "Redo from start", "? 7"}},
      {"-32769", {"? -32769", "", "Overflow", "Redo from start", "? 7"}},
      {"1E5", {"? 1E5", "", "Overflow", "Redo from start", "? 7"}},
      {"5.5%", {"? 5.5%", "", "Type mismatch", "Redo from start", "? 7"}},
      {"abc", {"? abc", "", "Redo from start", "? 7"}},
      {"12abc", {"? 12abc", "", "Redo from start", "? 7"}},
      {"1,2", {"? 1,2", "", "Redo from start", "? 7"}},
      {"1,", {"? 1,", "", "Redo from start", "? 7"}},
  };
  for (const RedoCase& c : cases) {
    SCOPED_TRACE(c.typed);
    screen_.ClearScreen();
    Type(c.typed);
    Type("7");
    EXPECT_EQ(AskInt16(), 7);
    EXPECT_EQ(Rows(), c.rows);
    // Both answers were used, and nothing was read past the accepted one.
    EXPECT_EQ(host_.KeysLeft(), 0U);
  }
}

// The first line takes four reads: a, b, Insert and Enter. Entry 4 is the first read of the second
// line, which must show the underline although insert mode was on when the first line ended.
TEST_F(LineInputTest, RedoRepeatsThePromptAndStartsAnEmptyLineInOverwriteMode) {
  std::vector<CursorShape> shapes;
  host_.SetReadKeyHook([&](MemoryHost& host) { shapes.push_back(host.Shape()); });
  host_.PushText("ab");
  host_.PushKey(Key::Named(NamedKey::kInsert));
  host_.PushKey(kEnter);
  Type("9");
  const std::vector<InputValue> values = Ask(kOneInt16, "N");
  EXPECT_EQ(std::get<NumberValue>(values.at(0)).AsInt16(), 9);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"N? ab", "", "Redo from start", "N? 9"}));
  ASSERT_EQ(shapes.size(), 6U);
  EXPECT_EQ(shapes[4], CursorShape::kUnderline);  // first key of the second line
}

// Blanks around an item are dropped, those within hello world stay, and the quotes keep the comma
// of "a, b" from splitting it. 70000 is too large for 16 bits but fits the kInt32 item.
TEST_F(LineInputTest, SeveralItemsOfEveryType) {
  const std::array<ValueKind, 5> items = {ValueKind::kInt16, ValueKind::kText, ValueKind::kDouble,
                                          ValueKind::kText, ValueKind::kInt32};
  Type(" 5 , hello world  ,2.5,\"a, b\" , 70000");
  const std::vector<InputValue> values = Ask(items);
  ASSERT_EQ(values.size(), 5U);
  EXPECT_EQ(std::get<NumberValue>(values[0]).AsInt16(), 5);
  EXPECT_EQ(std::get<std::string>(values[1]), "hello world");
  EXPECT_EQ(std::get<NumberValue>(values[2]).AsDouble(), 2.5);
  EXPECT_EQ(std::get<std::string>(values[3]), "a, b");
  EXPECT_EQ(std::get<NumberValue>(values[4]).AsInt32(), 70000);
}

// A quote that is never closed takes the rest of the line as its text.
TEST_F(LineInputTest, SingleAndUnclosedQuote) {
  const std::array<ValueKind, 2> items = {ValueKind::kSingle, ValueKind::kText};
  Type("0.1,\"open");
  const std::vector<InputValue> values = Ask(items);
  EXPECT_EQ(std::get<NumberValue>(values.at(0)).AsSingle(), 0.1F);
  EXPECT_EQ(std::get<std::string>(values.at(1)), "open");
}

// The first answer has too few items, the second the right number but one too large. The whole
// answer is asked again each time, so the 1 that was good is not kept.
TEST_F(LineInputTest, WrongItemCountIsAskedAgain) {
  const std::array<ValueKind, 2> items = {ValueKind::kInt16, ValueKind::kInt16};
  Type("1");
  Type("1,40000");
  Type("3,4");
  const std::vector<InputValue> values = Ask(items);
  ASSERT_EQ(values.size(), 2U);
  EXPECT_EQ(std::get<NumberValue>(values[0]).AsInt16(), 3);
  EXPECT_EQ(std::get<NumberValue>(values[1]).AsInt16(), 4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"? 1", "", "Redo from start", "? 1,40000", "",
                                              "Overflow", "Redo from start", "? 3,4"}));
}

// Value and 12 take seven columns. Without the new line the cursor stays right behind them, at
// column 8 of row 1.
TEST_F(LineInputTest, FlagsLeaveOutTheQuestionMarkAndTheNewLine) {
  Type("12");
  LineInputFlags flags;
  flags.no_question_mark = true;
  flags.no_new_line = true;
  const std::vector<InputValue> values = Ask(kOneInt16, "Value", flags);
  EXPECT_EQ(std::get<NumberValue>(values.at(0)).AsInt16(), 12);
  EXPECT_EQ(Rows(), std::vector<std::string>{"Value12"});
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 8);
}

// With the question mark the line starts at column 73, so eight characters fit in row 1 and four
// go to row 2. Five Lefts pass those four and one more, back into row 1. The new line is made from
// there, so the cursor ends on row 2, where the line's tail stands.
TEST_F(LineInputTest, EnterInTheMiddleEndsTheLineFromTheCursorRow) {
  screen_.PutString(std::string(70, '.'));
  host_.PushText("0123456789ab");
  for (int i = 0; i < 5; ++i) host_.PushKey(Key::Named(NamedKey::kLeft));
  host_.PushKey(kEnter);
  const std::array<ValueKind, 1> items = {ValueKind::kText};
  const std::vector<InputValue> values = Ask(items);
  EXPECT_EQ(std::get<std::string>(values.at(0)), "0123456789ab");
  // Enter was pressed at column 78 of row 1, below which the line ends.
  EXPECT_EQ(screen_.CursorRow(), 2);
  EXPECT_EQ(screen_.CursorColumn(), 1);
}

// These two errors must leave LineInput at once. Treated as bad answers, they would bring the
// prompt back instead.
TEST_F(LineInputTest, InterruptionAndEndOfInputAreNotTrapped) {
  host_.PushText("12");
  host_.PushKey(Key::Character(3));
  EXPECT_EQ(AskError(), kInterruption);

  host_.PushText("12");
  EXPECT_EQ(AskError(), kInputPastEndOfFile);
}

TEST_F(LineInputTest, RedirectedInputAndOutput) {
  host_.SetStdinIsConsole(false);
  host_.SetStdoutIsConsole(false);
  host_.PushText("abc\r\n12345\r\n");
  TextOutput output(screen_, host_, events_, nullptr);  // sees standard output redirected
  const std::vector<InputValue> values = LineInput(output, editor_, "", {}, kOneInt16);
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(std::get<NumberValue>(values.at(0)).AsInt16(), 12345);
  // No terminal shows redirected input, so each line read is written out behind its prompt. The
  // empty line before the redo message is there as on the screen.
  EXPECT_EQ(host_.StdoutText(), "? abc\r\n\r\nRedo from start\r\n? 12345\r\n");
}

// Typed on a terminal in line mode that is standard output too: the terminal
// has shown each line with its end, the stream holds everything else.
TEST_F(LineInputTest, LinesEchoedByTheTerminalAreNotWrittenAgain) {
  host_.SetStdinIsConsole(false);
  host_.SetStdoutIsConsole(false);
  host_.SetTypedLineShown(true);
  host_.PushText("abc\r\n12345\r\n");
  TextOutput output(screen_, host_, events_, nullptr);
  const std::vector<InputValue> values = LineInput(output, editor_, "", {}, kOneInt16);
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(std::get<NumberValue>(values.at(0)).AsInt16(), 12345);
  // Compared with fully redirected input, both typed lines and their line ends are missing. The
  // first CR LF here is the empty line above the redo message.
  EXPECT_EQ(host_.StdoutText(), "? \r\nRedo from start\r\n? ");
}

}  // namespace
}  // namespace digipat
