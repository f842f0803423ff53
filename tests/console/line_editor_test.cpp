// Tests of the line editor: its editing keys, the display of the line, the cursor.
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/screen.hpp"
#include "error_of.hpp"
#include "memory_host.hpp"
#include "runtime/error_code.hpp"
#include "runtime/key_events.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

// Keys come in two forms, character codes and named keys. Enter, Backspace, Tab, Escape and Ctrl+C
// are the codes 13, 8, 9, 27 and 3, so a script can send them just as it sends typed text.
constexpr Key kEnter = Key::Character(13);
constexpr Key kBackspace = Key::Character(8);
constexpr Key kTab = Key::Character(9);
constexpr Key kEscape = Key::Character(27);
constexpr Key kLeft = Key::Named(NamedKey::kLeft);
constexpr Key kRight = Key::Named(NamedKey::kRight);
constexpr Key kHome = Key::Named(NamedKey::kHome);
constexpr Key kEnd = Key::Named(NamedKey::kEnd);
constexpr Key kInsert = Key::Named(NamedKey::kInsert);
constexpr Key kDelete = Key::Named(NamedKey::kDelete);
constexpr Key kCtrlLeft = Key::Named(NamedKey::kCtrlLeft);
constexpr Key kCtrlRight = Key::Named(NamedKey::kCtrlRight);
constexpr Key kCtrlC = Key::Character(3);

// The longest line has 255 characters. From column 1 of an 80 column row it fills three rows (240
// cells) and 15 cells of a fourth.
constexpr int kRowsOfALongestLine = 4;

// Needs a capital letter: 'A' gives 1, 'R' gives 18 and 'C' gives 3, the same key as kCtrlC. A
// small letter would give a printable code, 33 for 'a'.
Key Ctrl(char letter) { return Key::Character(static_cast<std::uint8_t>(letter - 'A' + 1)); }

using Step = std::variant<std::string_view, Key>;

// Flattens text and single keys into one key list in the order given: {"ab", kLeft} gives three
// keys. The string views are read only during the call, so a step may view a temporary string.
std::vector<Key> Script(std::initializer_list<Step> steps) {
  std::vector<Key> keys;
  for (const Step& step : steps) {
    if (const auto* text = std::get_if<std::string_view>(&step)) {
      // The cast keeps codes above 127 positive where plain char is signed.
      for (char c : *text) keys.push_back(Key::Character(static_cast<std::uint8_t>(c)));
    } else {
      keys.push_back(std::get<Key>(step));
    }
  }
  return keys;
}

// Joins a real Screen and LineEditor to a host in memory. A test queues its keys first, then calls
// ReadLine, which takes them from the host, and at the end looks at the returned line, the host's
// rows and the cursor.
class LineEditorTest : public ::testing::Test {
 protected:
  // Clearing homes the cursor, so a line starts at row 1, column 1 unless the test moves the
  // cursor or prints something first.
  void SetUp() override { screen_.ClearScreen(); }

  // Must run before the ReadLine that is to use the keys, because a ReadLine that finds no key
  // left ends with an error instead of waiting for more.
  void Push(const std::vector<Key>& keys) {
    for (const Key& key : keys) host_.PushKey(key);
  }

  // The row's text without its trailing blanks.
  std::string Row(int row) const {
    std::string text = host_.RowText(row);
    // In an all-blank row nothing is found; npos + 1 wraps to 0 and the whole text is erased, so a
    // blank row reads as "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // For reads that are expected to fail. The line that ReadLine would return is dropped, and only
  // the error code is handed back.
  ErrorCode ReadLineError() {
    return testing::ErrorOf([&] { editor_.ReadLine(); });
  }

  // Members are built in the order declared. The host comes first because the screen and the
  // editor are constructed from it, and the editor also needs the screen, the events and the
  // waiter.
  MemoryHost host_;
  Screen screen_{host_};
  KeyEvents events_;
  testing::NoWait waiter_;
  LineEditor editor_{screen_, host_, events_, waiter_};
};

// One script with its expected line and bell count. A case that leaves out the last value expects
// no bell at all.
struct EditCase {
  const char* name;
  std::vector<Key> keys;  // Enter follows
  std::string line;
  int bells = 0;
};

// Checks three things for each script: the line returned, the number of bells, and that the rows
// on the screen agree with the line. The last one catches an edit that is right in memory but
// drawn wrongly.
TEST_F(LineEditorTest, EditingKeys) {
  const std::string full_line(kMaxLineLength, 'a');
  // Leaves room for two more characters. Typing xyz in insert mode at its start therefore enters x
  // and y, and z rings the bell.
  const std::string nearly_full_line(kMaxLineLength - 2, 'b');
  // Unless insert mode is on, typing overwrites: after abc, Home and X the line is Xbc. Tab fills
  // with blanks up to the next stop, eight columns apart: after ab it adds six, after abcdefgh
  // eight. In the case of codes 28 and 29, two steps left and one right put X on the c of abc,
  // giving abX. In the beep case the six keys between a and b each ring once and leave the line
  // alone.
  const std::vector<EditCase> cases = {
      {"typed", Script({"hello"}), "hello"},
      {"insert", Script({"acd", kLeft, kLeft, kInsert, "b"}), "abcd"},
      {"ctrl r toggles insert", Script({"acd", kHome, kRight, Ctrl('R'), "b"}), "abcd"},
      {"insert toggled twice", Script({"acd", kLeft, kLeft, kInsert, kInsert, "b"}), "abd"},
      {"overwrite", Script({"abcd", kHome, "XY"}), "XYcd"},
      {"overwrite grows the line", Script({"ab", kLeft, "XYZ"}), "aXYZ"},
      {"backspace", Script({"abc", kBackspace}), "ab"},
      {"backspace inside", Script({"abcd", kLeft, kLeft, kBackspace}), "acd"},
      {"backspace at start", Script({"abc", kHome, kBackspace}), "bc"},
      {"backspace on empty line", Script({kBackspace, "a"}), "a"},
      {"delete", Script({"abc", kHome, kDelete}), "bc"},
      {"delete at end", Script({"abc", kDelete}), "abc"},
      {"escape", Script({"abc", kEscape, "x"}), "x"},
      {"ctrl u", Script({"abc", kLeft, Ctrl('U'), "x"}), "x"},
      {"ctrl e", Script({"abcd", kLeft, kLeft, Ctrl('E')}), "ab"},
      {"ctrl end", Script({"abcd", kLeft, kLeft, Key::Named(NamedKey::kCtrlEnd), "x"}), "abx"},
      {"right at end adds a blank", Script({"ab", kRight, "c"}), "ab c"},
      {"right inside moves", Script({"abc", kHome, kRight, "X"}), "aXc"},
      {"ctrl backslash and bracket",
       Script({"abc", Key::Character(29), Key::Character(29), Key::Character(28), "X"}), "abX"},
      {"home and end", Script({"abc", kHome, "X", kEnd, "Y"}), "XbcY"},
      {"ctrl k and ctrl n", Script({"abc", Ctrl('K'), "X", Ctrl('N'), "Y"}), "XbcY"},
      {"word left", Script({"one two  three", kCtrlLeft, "X"}), "one two  Xhree"},
      {"word left twice", Script({"one two  three", kCtrlLeft, Ctrl('B'), "X"}), "one Xwo  three"},
      {"word left from inside a word", Script({"one two", kLeft, kCtrlLeft, "X"}), "one Xwo"},
      {"word left to start", Script({"  one", kCtrlLeft, kCtrlLeft, "X"}), "X one"},
      {"word right", Script({"one two-three", kHome, kCtrlRight, "X"}), "one Xwo-three"},
      {"word right over punctuation", Script({"one two-three", kHome, kCtrlRight, Ctrl('F'), "X"}),
       "one two-Xhree"},
      {"word right to end", Script({"one two", kHome, kCtrlRight, kCtrlRight, "X"}), "one twoX"},
      {"tab", Script({"ab", kTab, "c"}), "ab      c"},
      {"tab from a stop", Script({"abcdefgh", kTab, "c"}), "abcdefgh        c"},
      {"tab inserts", Script({"abc", kHome, kRight, kInsert, kTab}), "a       bc"},
      {"left ends insert mode", Script({"abc", kInsert, kLeft, "X"}), "abX"},
      {"backspace keeps insert mode", Script({"abcd", kHome, kRight, kInsert, kBackspace, "XY"}),
       "XYbcd"},
      {"ctrl j does nothing but ends insert mode",
       Script({"abc", kHome, kInsert, Key::Character(10), "X"}), "Xbc"},
      {"function key does nothing", Script({"ab", Key::Named(NamedKey::kFunction, 1), "c"}), "abc"},
      {"other key is ignored", Script({"ab", Key::Named(NamedKey::kOther), "c"}), "abc"},
      {"typed control codes", Script({Ctrl('A'), Ctrl('D'), Ctrl('Z')}), "\x01\x04\x1a"},
      {"beep keys",
       Script({"a", Key::Named(NamedKey::kUp), Key::Named(NamedKey::kPageDown), Key::Character(7),
               Key::Character(0), Key::Character(31), Key::Named(NamedKey::kAltCharacter, 'x'),
               "b"}),
       "ab", 6},
      {"home ends insert mode", Script({"abc", kInsert, kHome, "X"}), "Xbc"},
      // The room an inserted character needs is counted from the length of
      // the line, not from the edit position.
      {"full line refuses an inserted tab", Script({full_line, kHome, kInsert, kTab}), full_line,
       1},
      {"typed ahead into a nearly full line enters what fits",
       Script({nearly_full_line, kHome, kInsert, "xyz"}), "xy" + nearly_full_line, 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own host, screen and editor, so the bell count starts at zero and no
    // earlier line is left in the rows compared below.
    MemoryHost host;
    Screen screen(host);
    screen.ClearScreen();
    LineEditor editor(screen, host, events_, waiter_);
    for (const Key& key : c.keys) host.PushKey(key);
    host.PushKey(kEnter);
    EXPECT_EQ(editor.ReadLine(), c.line);
    EXPECT_EQ(host.BellCount(), c.bells);
    // What the screen shows is the line itself, over the rows it takes.
    std::string shown;
    // The rows are joined without a break, since a long line simply runs on from column 80 to
    // column 1 of the next row.
    for (int row = 1; row <= kRowsOfALongestLine; ++row) shown += host.RowText(row);
    shown.erase(shown.find_last_not_of(' ') + 1);
    std::string line = c.line;
    // Blanks at the end of a line look the same as empty cells, so they are trimmed from both
    // sides before comparing.
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, line);
  }
}

// Five characters leave the cursor at column 6 and two Lefts bring it to 4. Enter returns all five
// characters, not just those before the cursor, and does not move it.
TEST_F(LineEditorTest, EnterInTheMiddleAcceptsTheWholeLineAndKeepsTheCursor) {
  Push(Script({"hello", kLeft, kLeft, kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "hello");
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 4);
  EXPECT_EQ(host_.Shape(), CursorShape::kHidden);
}

// After two deletions the row must read cdef with nothing left over at its end. Escape must
// likewise blank the three characters already drawn.
TEST_F(LineEditorTest, DeletionBlanksWhatTheLineLost) {
  Push(Script({"abcdef", kHome, kDelete, kDelete, kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "cdef");
  EXPECT_EQ(Row(1), "cdef");
  Push(Script({"xyz", kEscape, kEnter}));
  // Enter left the cursor on row 1, so the second line is moved to an unused row where leftovers
  // would show.
  screen_.SetCursor(3, 1);
  EXPECT_EQ(editor_.ReadLine(), "");
  EXPECT_EQ(Row(3), "");
}

// The hook runs at each key read, before that key takes effect. Entry 0 is thus the state before
// Insert, and entry 3 the state after End and before Enter.
TEST_F(LineEditorTest, CursorShapeWhileWaiting) {
  std::vector<CursorShape> shapes;
  std::vector<CellPosition> places;
  host_.SetReadKeyHook([&](MemoryHost& host) {
    shapes.push_back(host.Shape());
    places.push_back(host.CursorPlace());
  });
  Push(Script({kInsert, "a", kEnd, kEnter}));
  editor_.ReadLine();
  ASSERT_EQ(shapes.size(), 4U);
  EXPECT_EQ(shapes[0], CursorShape::kUnderline);
  EXPECT_EQ(shapes[1], CursorShape::kHalfBlock);
  EXPECT_EQ(shapes[2], CursorShape::kHalfBlock);
  EXPECT_EQ(shapes[3], CursorShape::kUnderline);  // End left insert mode
  EXPECT_EQ(places[3].row, 1);
  EXPECT_EQ(places[3].column, 2);
  EXPECT_EQ(host_.Shape(), CursorShape::kHidden);
  EXPECT_GT(host_.FlushCount(), 0);
}

// The bell count runs on through the three reads: 1 after the first, 3 after the second and 5
// after the third.
TEST_F(LineEditorTest, LongestLineIs255AndTheNextCharacterRingsTheBell) {
  const std::string full(kMaxLineLength, 'a');
  host_.PushText(full);
  host_.PushText("b");
  host_.PushKey(kEnter);
  EXPECT_EQ(editor_.ReadLine(), full);
  EXPECT_EQ(host_.BellCount(), 1);

  // Inserting into a full line, a Tab that does not fit and Right at the end
  // are refused the same way.
  host_.PushText(full);
  // The inserted x and the Right at the end ring one bell each; End only moves the cursor.
  Push(Script({kHome, kInsert, "x", kEnd, kRight, kEnter}));
  EXPECT_EQ(editor_.ReadLine(), full);
  EXPECT_EQ(host_.BellCount(), 3);

  // With 250 characters five places are left. The Tab needs more, so it adds nothing and rings;
  // bcdef then fills the line and g rings again.
  host_.PushText(std::string(250, 'a'));
  Push(Script({kTab, "bcdefg", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), std::string(250, 'a') + "bcdef");
  EXPECT_EQ(host_.BellCount(), 5);
}

// Twenty characters and Enter make 21 reads. At read 17 the row is still blank though 16 keys were
// taken; at read 18 those 16 are shown and the 17th is held back in turn.
TEST_F(LineEditorTest, TypeAheadIsShownSixteenKeysAtATime) {
  std::vector<std::string> rows;
  host_.SetReadKeyHook([&](MemoryHost& host) { rows.push_back(host.RowText(1)); });
  host_.PushText("abcdefghijklmnopqrst");
  host_.PushKey(kEnter);
  EXPECT_EQ(editor_.ReadLine(), "abcdefghijklmnopqrst");
  ASSERT_EQ(rows.size(), 21U);
  EXPECT_EQ(rows[16].substr(0, 1), " ");  // 16 keys held, none shown yet
  EXPECT_EQ(rows[17].substr(0, 17), "abcdefghijklmnop ");
  EXPECT_EQ(Row(1), "abcdefghijklmnopqrst");
}

// There is no Enter here. The three held keys must reach the screen before the read fails for lack
// of more input.
TEST_F(LineEditorTest, HeldKeysAreShownWhenNoKeyWaits) {
  host_.PushText("abc");
  EXPECT_EQ(ReadLineError(), kInputPastEndOfFile);
  EXPECT_EQ(Row(1), "abc");
}

// The line starts at column 71, so ten digits end in column 80. Left returns from row 2 to the 9
// in column 80, X replaces it, and ab goes on in row 2.
TEST_F(LineEditorTest, LineContinuesOnTheNextRowAndLeftGoesBackUp) {
  screen_.PutString(std::string(70, '.'));
  Push(Script({"0123456789", kLeft, "X", "ab", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "012345678Xab");
  EXPECT_EQ(Row(1), std::string(70, '.') + "012345678X");
  EXPECT_EQ(Row(2), "ab");
}

TEST_F(LineEditorTest, CursorAfterTheLastColumnStandsAtTheNextRow) {
  std::vector<CellPosition> places;
  host_.SetReadKeyHook([&](MemoryHost& host) { places.push_back(host.CursorPlace()); });
  screen_.PutString(std::string(70, '.'));
  Push(Script({"0123456789", kEnd, kLeft, kRight, kEnter}));
  editor_.ReadLine();
  // Ten digits and four keys. Entry 11 is the state after End, 12 after Left and 13 after Right.
  ASSERT_EQ(places.size(), 14U);
  EXPECT_EQ(places[11].row, 2);  // the line ends at column 1 of row 2
  EXPECT_EQ(places[11].column, 1);
  EXPECT_EQ(places[12].row, 1);  // Left: column 80 of row 1
  EXPECT_EQ(places[12].column, 80);
  EXPECT_EQ(places[13].row, 2);
  EXPECT_EQ(places[13].column, 1);
}

// Delete takes the 0, X replaces the 1, and the inserted Y pushes 23456789 back so that the line
// ends in column 80 again. Nothing may spill into row 2.
TEST_F(LineEditorTest, EditingWhileTheLineEndsInTheLastColumn) {
  screen_.PutString(std::string(70, '.'));
  Push(Script({"0123456789", kHome, kDelete, "X", kInsert, "Y", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "XY23456789");
  EXPECT_EQ(Row(1), std::string(70, '.') + "XY23456789");
  EXPECT_EQ(Row(2), "");
}

// ab stands in columns 79 and 80 and cdef in row 2. Without the a, c moves up to column 80, and
// the cell that f leaves must be blanked.
TEST_F(LineEditorTest, DeletingAcrossARowEndPullsTheNextRowBack) {
  screen_.PutString(std::string(78, '.'));
  Push(Script({"abcdef", kHome, kDelete, kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "bcdef");
  EXPECT_EQ(Row(1), std::string(78, '.') + "bc");
  EXPECT_EQ(Row(2), "def");
}

// The digits fill row 24, so the text after them scrolls the window and the start of the line
// moves up to row 23. The editor has to follow: the third Left must land on the 9, now in column
// 80 of row 23.
TEST_F(LineEditorTest, LineOnTheLastWindowRowScrollsAndStillEditsBack) {
  screen_.SetCursor(24, 71);
  Push(Script({"0123456789", "ab", kLeft, kLeft, kLeft, "X", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "012345678Xab");
  EXPECT_EQ(Row(23), std::string(70, ' ') + "012345678X");
  EXPECT_EQ(Row(24), "ab");
}

// Eighty dots leave the cursor past the last column. The line must begin at row 2, column 1 and
// leave the dots whole.
TEST_F(LineEditorTest, StartInPendingWrapBeginsOnTheNextRow) {
  screen_.PutString(std::string(80, '.'));
  Push(Script({"xy", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "xy");
  EXPECT_EQ(Row(1), std::string(80, '.'));
  EXPECT_EQ(Row(2), "xy");
}

// The cursor stands at column 2 when Ctrl+C comes. It is moved behind the c, to column 4, before
// the error is raised, so later output does not run over the text.
TEST_F(LineEditorTest, CtrlCMovesToTheEndAndStops) {
  Push(Script({"abc", kLeft, kLeft, kCtrlC}));
  EXPECT_EQ(ReadLineError(), kInterruption);
  EXPECT_EQ(screen_.CursorColumn(), 4);
  EXPECT_EQ(Row(1), "abc");
}

// The Enter behind the break would end the line normally, so only the break can cause the error.
TEST_F(LineEditorTest, CtrlBreakStops) {
  Push(Script({"abc", Key::Named(NamedKey::kCtrlBreak), kEnter}));
  EXPECT_EQ(ReadLineError(), kInterruption);
}

// The break is posted during the first read. One key has been taken by the time the editor stops;
// b and Enter stay in the queue.
TEST_F(LineEditorTest, BreakPostedWhileWaitingStops) {
  host_.SetReadKeyHook([&](MemoryHost&) { events_.PostBreak(); });
  Push(Script({"a", "b", kEnter}));
  EXPECT_EQ(ReadLineError(), kInterruption);
  EXPECT_EQ(host_.KeysLeft(), 2U);
}

// An empty Key stands for a wait that ended without a key. It must neither end the line nor add a
// character.
TEST_F(LineEditorTest, WakeWithoutKeyGoesOnWaiting) {
  Push(Script({"a", Key{}, "b", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "ab");
}

TEST_F(LineEditorTest, EndOfScriptIsInputPastEndOfFile) {
  EXPECT_EQ(ReadLineError(), kInputPastEndOfFile);
}

// The key line is switched while a line is being read, so drawing row 25 must not disturb the text
// or its place in row 1.
TEST_F(LineEditorTest, CtrlTTogglesTheKeyLine) {
  Push(Script({Ctrl('T'), "a", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "a");
  EXPECT_TRUE(screen_.KeyLineOn());
  EXPECT_EQ(host_.CharAt(25, 1), '1');
  EXPECT_EQ(Row(1), "a");
  Push(Script({Ctrl('T'), kEnter}));
  editor_.ReadLine();
  EXPECT_FALSE(screen_.KeyLineOn());
  EXPECT_EQ(Row(25), "");
}

// The first line ends with insert mode on; its Tab adds five blanks after abc, up to column 9. The
// second line must still start with the underline cursor.
TEST_F(LineEditorTest, EachLineStartsEmptyInOverwriteMode) {
  Push(Script({"abc", kInsert, kTab, kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "abc     ");
  // Set only after the first read, so that entry 0 belongs to the second line.
  std::vector<CursorShape> shapes;
  host_.SetReadKeyHook([&](MemoryHost& host) { shapes.push_back(host.Shape()); });
  Push(Script({"x", kEnter}));
  EXPECT_EQ(editor_.ReadLine(), "x");
  ASSERT_FALSE(shapes.empty());
  EXPECT_EQ(shapes[0], CursorShape::kUnderline);
}

// An empty list means that the input ends before any line is complete.
struct RedirectedCase {
  const char* input;
  std::vector<std::string> lines;  // then the input ends
};

// CR LF counts as one end, but CR CR LF as two, the second closing an empty line. Backspace still
// edits, so ab, backspace, c gives ac. Text without a line end, such as 12, is not returned.
TEST_F(LineEditorTest, RedirectedInputEndsLinesAtLfCrOrCrLf) {
  const std::vector<RedirectedCase> cases = {
      {"5\n", {"5"}},         {"5\r\n", {"5"}},
      {"5\r", {"5"}},         {"5\r\n6\r\n", {"5", "6"}},
      {"5\r6\n", {"5", "6"}}, {"5\n\n", {"5", ""}},
      {"5\r\r\n", {"5", ""}}, {"5\n\r\n", {"5", ""}},
      {"ab\bc\n", {"ac"}},    {"12", {}},
  };
  for (const RedirectedCase& c : cases) {
    SCOPED_TRACE(c.input);
    MemoryHost host;
    host.SetStdinIsConsole(false);
    Screen screen(host);
    screen.ClearScreen();
    LineEditor editor(screen, host, events_, waiter_);
    host.PushText(c.input);
    for (const std::string& line : c.lines) EXPECT_EQ(editor.ReadLine(), line);
    // One more read must fail. If the LF of a CR LF were taken as an end of its own, it would
    // return an empty line here.
    EXPECT_EQ(testing::ErrorOf([&] { editor.ReadLine(); }), kInputPastEndOfFile);
  }
}

}  // namespace
}  // namespace digipat
