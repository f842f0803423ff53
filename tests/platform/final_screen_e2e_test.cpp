// The final screen of a run whose seed is typed with the editing keys, against
// the reference file that the page's browser test holds the page to as well.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Typed one key at a time: 5293, Left, Backspace (the 9 goes), End, 4, Home,
// Delete (the 5 goes), Insert, 1 (put before the 2), Enter: the seed 1234.
// The browser test types the same keys.
const std::vector<std::string> kSeedKeys = {"5",      "2", "9",      "3",       "\x1b[D",  "\x7f",
                                            "\x1b[F", "4", "\x1b[H", "\x1b[3~", "\x1b[2~", "1"};
constexpr std::string_view kTypedSeed = "1234";
constexpr char kReferenceFile[] = DIGIPAT_TEST_DATA_DIR "/final-screen-seed-1234.txt";

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// A row as the glyphs shown, in UTF-8, as the page's terminal reads it back.
std::string ShownRow(const VtScreen& vt, int row) {
  std::string text;
  for (int column = 1; column <= vt.Columns(); ++column) text += Utf8(vt.CodePointAt(row, column));
  return text;
}

std::vector<std::string> ReferenceRows() {
  std::ifstream file(kReferenceFile);
  std::vector<std::string> rows;
  for (std::string line; std::getline(file, line);) rows.push_back(line);
  return rows;
}

TEST(FinalScreen, SeedTypedWithEditingKeysEndsOnTheReferenceScreen) {
  const std::vector<std::string> reference = ReferenceRows();
  ASSERT_EQ(reference.size(), 25U) << kReferenceFile;

  ProgramSession session(kProgramPath, Launch{});
  ASSERT_SESSION_STARTED(session);
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 1, kSeedPrompt); }))
      << session.Screen().ScreenText();
  for (const std::string& key : kSeedKeys) {
    session.Type(key);
    session.WaitForQuiet(50ms, 5s);
  }
  const std::string edited = std::string(kSeedPrompt) + std::string(kTypedSeed) + " ";
  ASSERT_TRUE(session.WaitFor([&](const VtScreen& vt) { return RowStartsWith(vt, 1, edited); }))
      << session.Screen().ScreenText();
  const auto start = ProgramSession::Clock::now();
  session.Type("\r");
  ASSERT_EQ(session.WaitForExit(120s), 0) << session.Screen().ScreenText();
  // Beside the page's time for the same run (printed, never checked).
  const double seconds =
      std::chrono::duration<double>(ProgramSession::Clock::now() - start).count();
  std::printf("an unpaced run on a terminal: %.2f s\n", seconds);

  std::ostringstream shown;
  for (int row = 1; row <= 25; ++row) shown << ShownRow(session.Screen(), row) << '\n';
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(ShownRow(session.Screen(), row), reference[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
  if (::testing::Test::HasFailure()) {
    std::ofstream(std::string(DIGIPAT_BINARY_DIR) + "/final-screen-seed-1234.shown.txt")
        << shown.str();
  }
}

}  // namespace
}  // namespace digipat
