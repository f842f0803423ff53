// Tests of the terminal capabilities taken from terminfo and the environment.
#include "platform/terminfo.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace digipat {
namespace {

// TERM and NO_COLOR as a row says, put back afterwards.
class Environment {
 public:
  // The old values are saved in the initializer list, before the body changes either variable. A
  // null argument removes the variable.
  Environment(const char* term, const char* no_colour)
      : term_(Get("TERM")), no_colour_(Get("NO_COLOR")) {
    Set("TERM", term);
    Set("NO_COLOR", no_colour);
  }
  ~Environment() {
    Set("TERM", term_ ? term_->c_str() : nullptr);
    Set("NO_COLOR", no_colour_ ? no_colour_->c_str() : nullptr);
  }
  // A copy would restore the variables a second time, perhaps over a newer setting.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // Copies the text, because a later setenv or unsetenv may invalidate the pointer from getenv. An
  // unset variable gives nullopt, which stays distinct from an empty one.
  static std::optional<std::string> Get(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  }
  static void Set(const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }

  std::optional<std::string> term_;
  std::optional<std::string> no_colour_;
};

// The result is built before the local object is destroyed, so the capabilities are read under the
// given values and the old ones return afterwards. By default NO_COLOR is removed, so the caller's
// own setting cannot affect a test.
TerminalCapabilities Read(const char* term, const char* no_colour = nullptr) {
  const Environment environment(term, no_colour);
  return ReadTerminalCapabilities(STDOUT_FILENO);
}

// The entries of the base system's terminal database.
TEST(Terminfo, AnEmulatorsEntryGivesItsCursorSequencesAndColours) {
  const TerminalCapabilities xterm = Read("xterm-256color");
  EXPECT_EQ(xterm.hide_cursor, "\x1b[?25l");
  // Only the end is compared, as the entry may put other sequences before the one that shows the
  // cursor.
  EXPECT_TRUE(xterm.show_cursor.ends_with("\x1b[?25h")) << xterm.show_cursor;
  EXPECT_EQ(xterm.underline_cursor, "\x1b[4 q");
  EXPECT_EQ(xterm.block_cursor, "\x1b[2 q");
  EXPECT_FALSE(xterm.default_cursor.empty());
  EXPECT_EQ(xterm.colours, 256);
  // Even 256 colours select the sixteen-colour mode.
  EXPECT_EQ(ColourModeOf(xterm), ColourMode::kSixteen);
  EXPECT_EQ(ColourModeOf(Read("xterm")), ColourMode::kEight);
}

TEST(Terminfo, AVt100HasNoCursorHidingNoShapesAndNoColour) {
  const TerminalCapabilities vt100 = Read("vt100");
  EXPECT_EQ(vt100.hide_cursor, "");
  EXPECT_EQ(vt100.show_cursor, "");
  EXPECT_EQ(vt100.underline_cursor, "");
  EXPECT_EQ(vt100.block_cursor, "");
  EXPECT_EQ(vt100.default_cursor, "");
  EXPECT_EQ(ColourModeOf(vt100), ColourMode::kNone);
}

TEST(Terminfo, ATerminalWithoutAnEntryGetsTheAnsiSequences) {
  const TerminalCapabilities unknown = Read("no-such-terminal-anywhere");
  // A default-constructed object holds the fallback values.
  const TerminalCapabilities ansi;
  EXPECT_EQ(unknown.hide_cursor, ansi.hide_cursor);
  EXPECT_EQ(unknown.show_cursor, ansi.show_cursor);
  EXPECT_EQ(unknown.underline_cursor, ansi.underline_cursor);
  EXPECT_EQ(unknown.block_cursor, ansi.block_cursor);
  EXPECT_EQ(unknown.default_cursor, ansi.default_cursor);
  EXPECT_EQ(unknown.colours, ansi.colours);
}

TEST(Terminfo, NoColorSetAndNotEmptyAsksForNoColour) {
  EXPECT_TRUE(Read("xterm-256color", "1").no_colour);
  EXPECT_TRUE(Read("no-such-terminal-anywhere", "yes").no_colour);
  // Set but empty counts the same as not set.
  EXPECT_FALSE(Read("xterm-256color", "").no_colour);
  EXPECT_FALSE(Read("xterm-256color").no_colour);
  EXPECT_EQ(ColourModeOf(Read("xterm-256color", "1")), ColourMode::kNone);
}

// A delay is $<, a number, optional * or / marks, and >. Delays are cut out wherever they stand,
// while malformed or unclosed ones stay as text. The length limit applies to what remains: exactly
// kMaxCapabilityBytes passes even with $<20> after it, and one byte more gives an empty string,
// not a shortened sequence.
TEST(Terminfo, SendableCapabilityDropsPaddingAndOverlongSequences) {
  struct Row {
    std::string text;
    std::string sendable;
  };
  const Row rows[] = {
      {"\x1b[?25l", "\x1b[?25l"},
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"$<5*/>\x1b[H$<1.5>\x1b[2J", "\x1b[H\x1b[2J"},
      {"a$<b>c", "a$<b>c"},  // not a delay
      {"\x1b[1m$<3", "\x1b[1m$<3"},
      {std::string(kMaxCapabilityBytes, 'x'), std::string(kMaxCapabilityBytes, 'x')},
      {std::string(kMaxCapabilityBytes + 1, 'x'), ""},
      {std::string(kMaxCapabilityBytes, 'x') + "$<20>", std::string(kMaxCapabilityBytes, 'x')},
  };
  for (const Row& row : rows) {
    // PrintToString shows control bytes as escapes, so a failure does not send them raw to the
    // terminal.
    EXPECT_EQ(SendableCapability(row.text), row.sendable) << ::testing::PrintToString(row.text);
  }
}

}  // namespace
}  // namespace digipat
