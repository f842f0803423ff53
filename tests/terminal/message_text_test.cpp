// Tests of the escaping of outside text in messages.
#include "terminal/message_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace digipat {
namespace {

TEST(EscapeControls, ControlsAreWrittenAsHexAndPrintableTextIsKept) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"trace.csv", "trace.csv"},
      {" ~'\\", " ~'\\"},
      // C0 codes, NUL and DEL.
      {"\x1b[2Jx", "\\x1b[2Jx"},
      {"a\ab\nc\td\re", R"(a\x07b\x0ac\x09d\x0de)"},
      {"\x1f\x7f"s, "\\x1f\\x7f"},
      {"a\0b"s, "a\\x00b"},
      // Raw C1 codes: the CSI and OSC bytes, the ends of the range.
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"\x80\x9d\x9f", R"(\x80\x9d\x9f)"},
      // UTF-8-encoded C1 codes: both bytes escaped.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"\xc2\x80\xc2\x9d\xc2\x9f", R"(\xc2\x80\xc2\x9d\xc2\x9f)"},
      // Printable UTF-8 is kept, also where a continuation byte is in 0x80..0x9F.
      {"caf\xc3\xa9.csv", "caf\xc3\xa9.csv"},
      {"\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
      {"\xc4\x80\xd1\x80", "\xc4\x80\xd1\x80"},                  // U+0100, U+0440
      {"\xe2\x82\xac\xe2\x80\x9b", "\xe2\x82\xac\xe2\x80\x9b"},  // U+20AC, U+201B
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // U+1F600
      // Bytes that begin no character: those in 0x80..0x9F escaped, the rest kept.
      {"\xc2", "\xc2"},
      {"\xc2x", "\xc2x"},
      {"\xe2\x82", "\xe2\\x82"},
      {"\xe0\x82\x9b", "\xe0\\x82\\x9b"},           // an overlong U+009B
      {"\xc1\x9b", "\xc1\\x9b"},                    // another overlong U+009B
      {"\xed\xa0\x80", "\xed\xa0\\x80"},            // a surrogate
      {"\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xff\xfe\xa0", "\xff\xfe\xa0"},
      {"\xc2\xc2\x9b", "\xc2\\xc2\\x9b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.text), c.escaped) << ::testing::PrintToString(c.text);
  }
}

// Escaped text holds no control, so escaping it again changes nothing.
TEST(EscapeControls, EscapedTextIsItsOwnEscape) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  const std::string escaped = EscapeControls(every_byte + "\xc2\x85\xc3\xa9");
  EXPECT_EQ(EscapeControls(escaped), escaped);
}

}  // namespace
}  // namespace digipat
