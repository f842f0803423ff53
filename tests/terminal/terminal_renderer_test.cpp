// Tests of the terminal renderer's frames on an emulated screen.
#include "terminal/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/sgr_parameters.hpp"
#include "support/vterm_screen.hpp"
#include "terminal/cp437.hpp"

namespace digipat {
namespace {

using testing::ColourParameters;
using testing::VtScreen;

// Draws CellGrid contents through a TerminalRenderer, feeds the bytes it returns to a VtScreen,
// and compares what the emulator then shows with the grid cell by cell. Expected colours are
// worked out here from the PC attribute, apart from the renderer's own code, and some tests also
// search the raw bytes for sequences that must or must not be sent. A renderer and its emulator
// form a pair over several frames: a later frame holds just the differences, so each has to be
// fed, in order, to the emulator that got the ones before. Sizes are columns first in TextSize,
// rows first in VtScreen.
constexpr TextSize kGrid{80, 25};
// Indexed by the three colour bits of a PC attribute. The PC has blue in bit 0 and red in bit 2,
// ANSI the other way round, so 1 (blue) becomes 4 and 6 (yellow) becomes 3, while 0, 2, 5 and 7
// stay.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes of the text are CP437 codes, not UTF-8: "\xC4" fills one cell. Row and column count
// from 1.
void Put(CellGrid& grid, int row, int column, std::string_view text,
         std::uint8_t attribute = kNormalAttribute) {
  grid.WriteRun(row, column, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                attribute);
}

struct ShownColours {
  // With intensity in sixteen colours the index goes up to 15.
  int foreground;  // a palette index, or -1 for the terminal's default
  int background;
  bool bold;
  bool reverse;
};

// How a cell of `attribute` looks on the terminal: the normal attribute in
// the terminal's own colours; intensity as a bright colour (16 colours) or as
// bold (8 colours); without colour, intensity as bold and a background other
// than black as reverse video.
ShownColours ExpectedColours(std::uint8_t attribute, ColourMode mode) {
  // Bits 0 to 2 are the foreground, bit 3 the intensity, bits 4 to 6 the background and bit 7
  // blink. So 0x1E gives foreground 6, ANSI 3, intense, on background 1, ANSI 4: {11, 4} in
  // sixteen colours, {3, 4} and bold in eight, bold and reverse without colour.
  const bool intense = (attribute & 8) != 0;
  const int foreground = kAnsiOfPc[attribute & 7];
  const int background = kAnsiOfPc[(attribute >> 4) & 7];
  // Blink is masked off, so 0x87 also counts as normal. This has to come before the switch, which
  // would otherwise ask for palette colours 7 on 0 in place of the terminal's defaults.
  if ((attribute & 0x7F) == kNormalAttribute) return {-1, -1, false, false};
  switch (mode) {
    case ColourMode::kSixteen:
      return {foreground + (intense ? 8 : 0), background, false, false};
    case ColourMode::kEight:
      return {foreground, background, intense, false};
    case ColourMode::kNone:
      break;
  }
  // Testing the ANSI index for zero is enough, since black alone maps to 0.
  return {-1, -1, intense, background != 0};
}

// Every visible cell of the emulator shows the grid's glyph in its colours.
void ExpectShows(const VtScreen& vt, const CellGrid& grid, const char* what,
                 ColourMode mode = ColourMode::kSixteen) {
  // The smaller of the two sizes counts, so one helper serves terminals bigger and smaller than
  // the grid. Cells outside the common part are not looked at here.
  const int rows = std::min(vt.Rows(), grid.Size().rows);
  const int columns = std::min(vt.Columns(), grid.Size().columns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = grid.CellAt(row, column);
      const char32_t expected = cell.code == ' ' ? U' ' : Cp437CodePoint(cell.code);
      // A failed ASSERT leaves this helper, not the test that called it, so the first wrong cell
      // is reported and the rest of the screen is not.
      ASSERT_EQ(vt.CodePointAt(row, column), expected)
          << what << " at " << row << "," << column << " code " << int{cell.code};
      const ShownColours colours = ExpectedColours(cell.attribute, mode);
      // A lambda, so that the text is put together when a check fails and not for each of up to
      // 2000 cells.
      const auto where = [&] {
        return std::string(what) + " at " + std::to_string(row) + "," + std::to_string(column) +
               " attribute " + std::to_string(cell.attribute);
      };
      ASSERT_EQ(vt.ForegroundAt(row, column), colours.foreground) << where();
      ASSERT_EQ(vt.BackgroundAt(row, column), colours.background) << where();
      ASSERT_EQ(vt.BoldAt(row, column), colours.bold) << where();
      ASSERT_EQ(vt.ReverseAt(row, column), colours.reverse) << where();
      ASSERT_EQ(vt.BlinkAt(row, column), (cell.attribute & 0x80) != 0) << where();
    }
  }
}

// Only escape sequences carry bytes below 0x20, and only ESC starts them.
void ExpectNoRawControls(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Where char is signed, a UTF-8 byte such as 0xE2 would be negative and fail the comparison
    // with 0x20, hence the cast. Carriage return and line feed are refused too, so a frame has to
    // reach its rows by escape sequences.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    ASSERT_TRUE(byte >= 0x20 || byte == 0x1B) << "byte " << int{byte} << " at " << i;
    ASSERT_NE(byte, 0x7F) << "at " << i;
  }
}

// The 2000 cells run through the 256 codes more than seven times, control codes and 0x7F included.
// Odd rows are normal and even rows inverse. As 256 is no multiple of 80, the codes shift against
// the rows: code 0 is at row 1, column 1 in normal, and again at row 4, column 17 in inverse.
CellGrid AllCodesGrid() {
  CellGrid grid(kGrid);
  int code = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto attribute =
          static_cast<std::uint8_t>(row % 2 != 0 ? kNormalAttribute : kInverseAttribute);
      grid.WriteCell(row, column, Cell{static_cast<std::uint8_t>(code++ & 0xFF), attribute});
    }
  }
  return grid;
}

TEST(TerminalRenderer, DrawsEveryCodeAsItsGlyphInItsColours) {
  const CellGrid grid = AllCodesGrid();
  // The arguments are the grid's size, the terminal's size and whether the terminal takes UTF-8.
  TerminalRenderer renderer(kGrid, kGrid, true);
  VtScreen vt(25, 80);
  const std::string_view frame = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
  ExpectNoRawControls(frame);
  vt.Feed(frame);
  ExpectShows(vt, grid, "all codes");
  EXPECT_FALSE(vt.CursorVisible());
}

// Each frame is one block of the terminal's own synchronized output, or of
// none where it has none; never on the alternate screen.
TEST(TerminalRenderer, FramesAreSynchronizedAndNeverUseTheAlternateScreen) {
  struct Row {
    const char* begin;
    const char* end;
  };
  const Row rows[] = {
      {"\x1b[?2026h", "\x1b[?2026l"}, {"\x1bP=1s\x1b\\", "\x1bP=2s\x1b\\"}, {"", ""}};
  for (const Row& row : rows) {
    TerminalCapabilities capabilities;
    capabilities.begin_sync = row.begin;
    capabilities.end_sync = row.end;
    CellGrid grid(kGrid);
    Put(grid, 1, 1, "Hello");
    TerminalRenderer renderer(kGrid, kGrid, true, capabilities);
    // Copied into a string, so that both frames can be joined and the first still be examined
    // alone.
    std::string frames(renderer.Render(grid, {1, 6}, CursorShape::kHidden));
    const std::string first = frames;
    Put(grid, 1, 1, "World");
    frames += renderer.Render(grid, {1, 6}, CursorShape::kUnderline);
    // Searching backwards from position 0 can match there alone, which makes this a test of the
    // prefix. Autowrap goes off just inside the block and on again just before its end, so a glyph
    // in the last column cannot wrap or scroll the screen while the frame is drawn.
    EXPECT_EQ(first.rfind(std::string(row.begin) + "\x1b[?7l", 0), 0U) << row.begin;
    EXPECT_TRUE(first.ends_with(std::string("\x1b[?7h") + row.end)) << row.begin;
    if (*row.begin == '\0') {
      EXPECT_EQ(frames.find("2026"), std::string::npos) << ::testing::PrintToString(frames);
      EXPECT_EQ(frames.find("\x1bP"), std::string::npos) << ::testing::PrintToString(frames);
    }
    EXPECT_EQ(frames.find("\x1b[?1049"), std::string::npos);
    EXPECT_EQ(frames.find("\x1b[?47"), std::string::npos);
    VtScreen vt(25, 80);
    vt.Feed(frames);
    EXPECT_EQ(vt.RowText(1).substr(0, 5), "World") << row.begin;
  }
}

TEST(TerminalRenderer, LaterFramesSendOnlyChangedCells) {
  // A fixed seed: the generator's sequence is laid down by the standard, so a failing round comes
  // back on the next run.
  std::mt19937 random(12345);
  CellGrid grid = AllCodesGrid();
  TerminalRenderer renderer(kGrid, kGrid, true);
  VtScreen vt(25, 80);
  const std::string_view first = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
  const std::size_t full_size = first.size();
  vt.Feed(first);
  for (int round = 0; round < 50; ++round) {
    // From 0 to 39 cells of 2000. A round may change nothing, and may hit the same cell twice.
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const int row = static_cast<int>(random() % 25) + 1;
      const int column = static_cast<int>(random() % 80) + 1;
      // Besides normal and inverse, intense yellow on blue and blinking intense white, so that a
      // small frame has to switch between colours, intensity and blink.
      const std::uint8_t attributes[] = {kNormalAttribute, kInverseAttribute, 0x1E, 0x8F};
      grid.WriteCell(row, column,
                     Cell{static_cast<std::uint8_t>(random()), attributes[random() % 4]});
    }
    const std::string_view frame = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
    EXPECT_LT(frame.size(), full_size / 4) << "round " << round;
    ExpectNoRawControls(frame);
    // The emulator is kept through all rounds, so a cell that one frame leaves out stays wrong and
    // shows up in the comparison.
    vt.Feed(frame);
    ExpectShows(vt, grid, "after changes");
  }
  // With the same grid and the same cursor nothing at all is sent, not even the synchronization or
  // autowrap sequences.
  EXPECT_TRUE(renderer.Render(grid, {1, 1}, CursorShape::kHidden).empty());
}

TEST(TerminalRenderer, FullRedrawRepairsAGarbledTerminal) {
  CellGrid grid(kGrid);
  Put(grid, 3, 10, "Neuron #  1");
  TerminalRenderer renderer(kGrid, kGrid, true);
  VtScreen vt(25, 80);
  vt.Feed(renderer.Render(grid, {1, 1}, CursorShape::kHidden));
  // Damage the renderer cannot know of: text over blank cells and over the grid's own text, a blue
  // background left switched on, and the cursor moved away. The grid itself is unchanged, so
  // without the request the next frame would be empty.
  vt.Feed("\x1b[1;1Hgarbage\x1b[3;12HXX\x1b[44m\x1b[10;1Hmore");
  renderer.RequestFullRedraw();
  vt.Feed(renderer.Render(grid, {1, 1}, CursorShape::kHidden));
  ExpectShows(vt, grid, "after full redraw");
}

// A view's layer in the program's free cells, drawn frame after frame: the
// layer shows wherever the program's grid is free (blanked and not written
// since), and text written over it replaces it whole, blanks included.
TEST(ShowLayerInBlanks, TextOverTheLayerReplacesItWhole) {
  constexpr TextSize kSmall{10, 4};
  struct Case {
    const char* name;
    std::function<void(CellGrid&)> program;
    std::vector<std::string> shown;
  };
  // The layer is all dots, so a dot in an expected row marks a free cell and a space marks a blank
  // that belongs to the program.
  const std::vector<Case> cases = {
      {"a line of text keeps its blanks",
       [](CellGrid& g) { Put(g, 2, 1, "Hit any"); },
       {"..........", "Hit any...", "..........", ".........."}},
      {"a blank written alone is the program's",
       [](CellGrid& g) { g.WriteCell(3, 5, Cell{}); },
       {"..........", "..........", ".... .....", ".........."}},
      {"a cleared row is free again",
       [](CellGrid& g) {
         Put(g, 2, 1, "a b c");
         // The rectangle is top row, left column, bottom row, right column, all inclusive: here
         // the whole small grid.
         g.BlankRect({1, 1, 4, 10}, kNormalAttribute);
       },
       {"..........", "..........", "..........", ".........."}},
      {"a partial blank frees only its cells",
       [](CellGrid& g) {
         Put(g, 2, 1, "abcd");
         // Frees columns 2 and 3 of row 2, so "abcd" becomes "a..d".
         g.BlankRect({2, 2, 2, 3}, kNormalAttribute);
       },
       {"..........", "a..d......", "..........", ".........."}},
      {"a scroll takes the text's blanks along and frees the row it brings in",
       [](CellGrid& g) {
         Put(g, 4, 1, "*Break*");
         Put(g, 3, 1, "x y");
         // Rows 3 and 4 move up to 2 and 3. The blank inside "x y" stays the program's on its new
         // row, and row 4 comes in free.
         g.ScrollUp(1, 4, kNormalAttribute);
       },
       {"..........", "x y.......", "*Break*...", ".........."}},
      {"a coloured blank is the program's",
       [](CellGrid& g) {
         // The same call as for a cleared row, but in inverse: a coloured blank is something to
         // see, so the layer must not cover it.
         g.BlankRect({1, 9, 1, 10}, kInverseAttribute);
       },
       {"........  ", "..........", "..........", ".........."}},
  };
  for (const Case& c : cases) {
    CellGrid layer(kSmall);
    for (int row = 1; row <= kSmall.rows; ++row) Put(layer, row, 1, std::string(10, '.'));
    CellGrid drawn(kSmall);
    CellGrid shown(kSmall);
    TerminalRenderer renderer(kSmall, kSmall, true);
    VtScreen vt(kSmall.rows, kSmall.columns);
    // Composed and drawn once before the program writes, so the dots are already on the terminal.
    // The second frame must then replace them, blanks included, as a difference and not as a first
    // drawing.
    ShowLayerInBlanks(drawn, layer, shown);
    vt.Feed(renderer.Render(shown, {1, 1}, CursorShape::kHidden));
    c.program(drawn);
    ShowLayerInBlanks(drawn, layer, shown);
    vt.Feed(renderer.Render(shown, {1, 1}, CursorShape::kHidden));
    for (int row = 1; row <= kSmall.rows; ++row) {
      EXPECT_EQ(vt.RowText(row), c.shown[static_cast<std::size_t>(row - 1)])
          << c.name << ", row " << row;
    }
  }
}

TEST(TerminalRenderer, CursorShapesAndPlaces) {
  CellGrid grid(kGrid);
  Put(grid, 5, 1, "? 12");
  TerminalRenderer renderer(kGrid, kGrid, true);
  VtScreen vt(25, 80);
  vt.Feed(renderer.Render(grid, {5, 5}, CursorShape::kUnderline));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShapeValue(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(vt.Cursor().row, 5);
  EXPECT_EQ(vt.Cursor().column, 5);

  // No cell has changed here, yet a new cursor place or shape must still bring out a frame.
  vt.Feed(renderer.Render(grid, {5, 3}, CursorShape::kHalfBlock));
  EXPECT_TRUE(vt.CursorVisible());
  // The emulator reports the half block as a plain block.
  EXPECT_EQ(vt.CursorShapeValue(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(vt.Cursor().column, 3);

  Put(grid, 6, 1, "changed");
  vt.Feed(renderer.Render(grid, {5, 3}, CursorShape::kHalfBlock));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.Cursor().row, 5);  // back at its place after drawing elsewhere
  EXPECT_EQ(vt.Cursor().column, 3);

  vt.Feed(renderer.Render(grid, {5, 3}, CursorShape::kHidden));
  EXPECT_FALSE(vt.CursorVisible());

  // The PendingWrap column is drawn in the last column.
  vt.Feed(renderer.Render(grid, {7, 81}, CursorShape::kUnderline));
  EXPECT_EQ(vt.Cursor().row, 7);
  EXPECT_EQ(vt.Cursor().column, 80);
}

TEST(TerminalRenderer, BiggerTerminalShowsTheGridAtTheTopLeft) {
  CellGrid grid = AllCodesGrid();
  TerminalRenderer renderer(kGrid, TextSize{100, 30}, true);
  VtScreen vt(30, 100);
  // Leftovers both inside the grid's area and outside it; the first frame has to clear the whole
  // terminal, not just the cells it draws.
  vt.Feed("old shell text everywhere\x1b[28;90Hjunk");
  vt.Feed(renderer.Render(grid, {25, 80}, CursorShape::kUnderline));
  ExpectShows(vt, grid, "bigger terminal");
  for (int row = 1; row <= 30; ++row) {
    // What the grid does not cover: columns 81 to 100 beside it and the five full rows below, 1000
    // cells in all.
    for (int column = (row <= 25 ? 81 : 1); column <= 100; ++column) {
      ASSERT_EQ(vt.CodePointAt(row, column), U' ') << row << "," << column;
    }
  }
  EXPECT_EQ(vt.Cursor().row, 25);
  EXPECT_EQ(vt.Cursor().column, 80);
}

TEST(TerminalRenderer, SmallerTerminalShowsWhatFitsWithoutScrolling) {
  CellGrid grid = AllCodesGrid();
  TerminalRenderer renderer(kGrid, TextSize{60, 20}, true);
  VtScreen vt(20, 60);
  vt.Feed(renderer.Render(grid, {22, 70}, CursorShape::kUnderline));
  // Compares the top left 60 by 20 cells. Had the last row or column made the screen scroll, the
  // rows would be displaced and fail here.
  ExpectShows(vt, grid, "smaller terminal");
  EXPECT_FALSE(vt.CursorVisible());  // the cursor lies outside what is shown

  renderer.SetTerminalSize(TextSize{80, 25});
  // A fresh emulator, blank at first. The grid has not changed, so this passes only if the new
  // size makes the renderer send everything again.
  VtScreen bigger(25, 80);
  bigger.Feed(renderer.Render(grid, {22, 70}, CursorShape::kUnderline));
  ExpectShows(bigger, grid, "after resize");
  EXPECT_TRUE(bigger.CursorVisible());
}

// After a glyph outside ASCII the next cell is placed by a cursor move, so a
// terminal that draws the glyph two cells wide cannot shift the rest.
TEST(TerminalRenderer, PlacesTheCellAfterANonAsciiGlyph) {
  CellGrid grid(kGrid);
  // The literal is split because a hex escape takes in every hex digit that follows: "\xC4b" and
  // "\x01c" would each be read as one escape.
  Put(grid, 2, 1,
      "a\xC4\xC4"
      "b\x01"
      "c");
  TerminalRenderer renderer(kGrid, kGrid, true);
  const std::string_view frame = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
  // True while a cursor move has come since the last glyph outside ASCII, or there was none yet.
  // Such a glyph clears it, and an escape sequence ending in H sets it again.
  bool placed = true;
  for (std::size_t i = 0; i < frame.size();) {
    const auto byte = static_cast<unsigned char>(frame[i]);
    if (byte == 0x1B) {
      // Starts past ESC and the bracket, as the bracket itself lies in the range of final bytes
      // and would end the scan at once.
      std::size_t end = i + 2;
      while (end < frame.size() && !(frame[end] >= 0x40 && frame[end] <= 0x7E)) ++end;
      if (frame[end] == 'H') placed = true;
      i = end + 1;
      continue;
    }
    // The length follows from the UTF-8 lead byte. Three bytes are the most needed, since CP437's
    // glyphs have code points below 0x10000; 0xC4, for one, is sent as E2 94 80.
    std::size_t length = byte < 0x80 ? 1 : (byte < 0xE0 ? 2 : 3);
    if (byte >= 0x80) {
      ASSERT_TRUE(placed) << "glyph at " << i << " after a non-ASCII glyph";
      placed = false;
    }
    i += length;
  }
  VtScreen vt(25, 80);
  vt.Feed(frame);
  ExpectShows(vt, grid, "mixed glyphs");
}

TEST(TerminalRenderer, AsciiFormsWithoutUtf8) {
  CellGrid grid = AllCodesGrid();
  TerminalRenderer renderer(kGrid, kGrid, false);
  const std::string_view frame = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
  ExpectNoRawControls(frame);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  VtScreen vt(25, 80);
  vt.Feed(frame);
  for (int column = 1; column <= 80; ++column) {
    // Row 2 holds codes 80 to 159: letters, 0x7F at column 48, and codes from 128 up that need a
    // substitute.
    const std::uint8_t code = grid.CellAt(2, column).code;
    EXPECT_EQ(vt.CodePointAt(2, column), static_cast<char32_t>(Cp437Ascii(code))) << int{code};
  }
}

TerminalCapabilities Vt100Like() {
  TerminalCapabilities capabilities;
  capabilities.hide_cursor = capabilities.show_cursor = "";
  capabilities.underline_cursor = capabilities.block_cursor = capabilities.default_cursor = "";
  capabilities.colours = 0;
  capabilities.begin_sync = capabilities.end_sync = "";
  return capabilities;
}

TerminalCapabilities NoColour() {
  TerminalCapabilities capabilities;
  // The colour count keeps its default, so this shows that the flag alone is enough to switch
  // colour off.
  capabilities.no_colour = true;
  return capabilities;
}

TerminalCapabilities EightColours() {
  TerminalCapabilities capabilities;
  capabilities.colours = 8;
  capabilities.show_cursor = "\x1b[?12l\x1b[?25h";  // a terminfo entry's longer form
  return capabilities;
}

struct CapabilityCase {
  const char* name;
  TerminalCapabilities capabilities;
  // The mode that ColourModeOf must derive from the capabilities, and by which the expected
  // colours are chosen.
  ColourMode mode;
  // The SGR sequences of attribute 7, 0x70 and 0x1E (intense yellow on blue).
  const char* normal;
  const char* inverse;
  const char* intense;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const CapabilityCase& row, std::ostream* out) { *out << row.name; }

// Each sequence begins with 0, which resets the earlier attributes, so it holds whatever was set
// before. Intense yellow is 93 in sixteen colours, 90 plus ANSI 3, and 1;33 in eight; without
// colour the blue background turns into 7, reverse.
std::vector<CapabilityCase> CapabilityCases() {
  return {
      {"Ansi", TerminalCapabilities{}, ColourMode::kSixteen, "\x1b[0m", "\x1b[0;30;47m",
       "\x1b[0;93;44m"},
      {"Vt100", Vt100Like(), ColourMode::kNone, "\x1b[0m", "\x1b[0;7m", "\x1b[0;1;7m"},
      {"NoColour", NoColour(), ColourMode::kNone, "\x1b[0m", "\x1b[0;7m", "\x1b[0;1;7m"},
      {"EightColours", EightColours(), ColourMode::kEight, "\x1b[0m", "\x1b[0;30;47m",
       "\x1b[0;1;33;44m"},
  };
}

class Capabilities : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(Capabilities, AttributesAreDrawnAsTheTerminalAllows) {
  const CapabilityCase& row = GetParam();
  std::string bytes;
  AppendAttributeSequence(kNormalAttribute, row.mode, bytes);
  EXPECT_EQ(bytes, row.normal);
  // The function appends, so the buffer must be emptied before each call for an exact comparison.
  bytes.clear();
  AppendAttributeSequence(kInverseAttribute, row.mode, bytes);
  EXPECT_EQ(bytes, row.inverse);
  bytes.clear();
  AppendAttributeSequence(0x1E, row.mode, bytes);
  EXPECT_EQ(bytes, row.intense);
  EXPECT_EQ(ColourModeOf(row.capabilities), row.mode);

  // Every code in every attribute: the emulator shows each as the terminal
  // allows, and no data byte becomes a control byte.
  CellGrid grid = AllCodesGrid();
  for (int column = 1; column <= 80; ++column) {
    // Steps of three from 1 to 238 mix foregrounds, intensity, backgrounds and blink. Column 3
    // gets 7, the normal attribute.
    const auto attribute = static_cast<std::uint8_t>((column - 1) * 3 + 1);
    grid.WriteCell(3, column, Cell{static_cast<std::uint8_t>('A' + column % 26), attribute});
    // The cast wraps, so adding 0x80 flips the blink bit and leaves the colours alone: 238 becomes
    // 110.
    grid.WriteCell(4, column, Cell{'z', static_cast<std::uint8_t>(attribute + 0x80)});
  }
  TerminalRenderer renderer(kGrid, kGrid, true, row.capabilities);
  VtScreen vt(25, 80);
  const std::string_view frame = renderer.Render(grid, {1, 1}, CursorShape::kHidden);
  ExpectNoRawControls(frame);
  // White on black is the normal attribute and must be left to the terminal's own colours, never
  // spelled out as palette colours.
  EXPECT_EQ(frame.find("37;40"), std::string_view::npos);
  if (row.mode == ColourMode::kNone) {
    EXPECT_TRUE(ColourParameters(frame).empty()) << ::testing::PrintToString(frame);
  }
  vt.Feed(frame);
  ExpectShows(vt, grid, row.name, row.mode);
}

// The cursor's shapes and its hiding go out only where the terminal has them.
TEST_P(Capabilities, CursorSequencesAreTheTerminals) {
  const TerminalCapabilities& capabilities = GetParam().capabilities;
  CellGrid grid(kGrid);
  Put(grid, 5, 1, "? 12");
  TerminalRenderer renderer(kGrid, kGrid, true, capabilities);
  std::string frames(renderer.Render(grid, {5, 5}, CursorShape::kUnderline));
  // The offsets split the joined bytes into frames, so that each sequence is looked for in the
  // frame that should carry it.
  const std::size_t underline_at = frames.size();
  frames += renderer.Render(grid, {5, 3}, CursorShape::kHalfBlock);
  const std::size_t block_at = frames.size();
  frames += renderer.Render(grid, {5, 3}, CursorShape::kHidden);
  VtScreen vt(25, 80);
  vt.Feed(frames);
  const auto sent = [&](const std::string& sequence, std::size_t from, std::size_t to) {
    // An empty string is found in any text, so it has to be ruled out first.
    return !sequence.empty() && frames.substr(from, to - from).find(sequence) != std::string::npos;
  };
  // The comparison works both ways: a sequence the terminal has must be sent, and for one it lacks
  // both sides are false. The searches further down then show that no built-in sequence took its
  // place.
  EXPECT_EQ(sent(capabilities.underline_cursor, 0, underline_at),
            !capabilities.underline_cursor.empty());
  EXPECT_EQ(sent(capabilities.block_cursor, underline_at, block_at),
            !capabilities.block_cursor.empty());
  EXPECT_EQ(sent(capabilities.show_cursor, 0, underline_at), !capabilities.show_cursor.empty());
  EXPECT_EQ(sent(capabilities.hide_cursor, block_at, frames.size()),
            !capabilities.hide_cursor.empty());
  if (capabilities.underline_cursor.empty()) {
    // A space and q end the standard cursor shape sequence; the grid's text does not contain that
    // pair.
    EXPECT_EQ(frames.find(" q"), std::string::npos) << ::testing::PrintToString(frames);
  }
  if (capabilities.hide_cursor.empty()) {
    EXPECT_EQ(frames.find("\x1b[?25"), std::string::npos) << ::testing::PrintToString(frames);
  }
  // The last frame asked for a hidden cursor, so it stays visible just where the terminal has no
  // way to hide it.
  EXPECT_EQ(vt.CursorVisible(), capabilities.hide_cursor.empty());
}

INSTANTIATE_TEST_SUITE_P(TerminalRenderer, Capabilities, ::testing::ValuesIn(CapabilityCases()),
                         [](const ::testing::TestParamInfo<CapabilityCase>& row) {
                           // The name becomes part of the test's name, so the cases need distinct
                           // names made of letters, digits and underscores.
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace digipat
