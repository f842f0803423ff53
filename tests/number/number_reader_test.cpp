// Tests of the number reader: a table of texts and types, precision and positions.
#include "number/number_reader.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "error_of.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/error_code.hpp"

namespace digipat {
namespace {

using enum ValueKind;

// A row with this code has its value, end and next checked; a row with another code has just the
// error checked.
constexpr ErrorCode kNone = testing::kNoError;
// Case::next is an int, so -1 stays apart from the character codes 0 to 255. The row "5\xE9"
// expects 0xE9 (233) rather than a negative char.
constexpr int kEnd = -1;
// No real text can end at SIZE_MAX, so the value can stand for "the text's own size"; the table
// test swaps in c.text.size() before it compares.
constexpr std::size_t kWhole = SIZE_MAX;  // the number and its blanks take the whole text

// One row of the table, parsed from position 0 as the given type. When an error is expected, the
// loop moves on after checking it, so the row's expected, end and next are just fillers.
struct Case {
  std::string_view text;
  ValueKind type;
  // A double holds every 16-bit, 32-bit and Single value exactly, so one field serves all the
  // types; ExpectValue narrows it to float for kSingle.
  double expected;  // the value when no error is expected
  ErrorCode error;
  // Index of the first character left unread, after any trailing blanks the reader takes. In "
  // \t\n42  ," four blanks, two digits and two more blanks give 8, where the comma stands.
  std::size_t end;
  int next;
};

// Quotes a text for failure messages and writes bytes outside printable ASCII as \xNN, so tabs,
// carriage returns and bytes such as 0xE9 stay visible in the output.
std::string Show(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    // Without this cast a signed char of 0xE9 would widen to a negative int, and %02X would print
    // FFFFFFE9 instead of E9.
    const auto code = static_cast<unsigned char>(c);
    if (code >= ' ' && code < 0x7F) {
      shown += c;
    } else {
      // An escape takes a backslash, an x, two hex digits and the terminator: 5 of the 8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      shown += escaped;
    }
  }
  return shown + "\"";
}

std::string Describe(const Case& c) {
  return Show(c.text) + " type " + std::to_string(static_cast<int>(c.type));
}

// Checks the type first, then reads the value through the accessor that belongs to the row's type.
// Integers are compared as doubles, floating values by their bits.
void ExpectValue(const NumberValue& value, const Case& c) {
  EXPECT_EQ(value.Type(), c.type);
  switch (c.type) {
    case kInt16:
      EXPECT_EQ(static_cast<double>(value.AsInt16()), c.expected);
      break;
    case kInt32:
      EXPECT_EQ(static_cast<double>(value.AsInt32()), c.expected);
      break;
    case kSingle:
      // Comparing bits tells -0 from +0, which == would not. The kDouble rows need the same: "-0"
      // must give +0, while "-1E-400" must give -0.
      EXPECT_EQ(BitCast<std::uint32_t>(value.AsSingle()),
                BitCast<std::uint32_t>(static_cast<float>(c.expected)))
          << value.AsSingle();
      break;
    case kDouble:
    // A kText request carries its number as a double, so it shares the kDouble check.
    case ValueKind::kText:
      EXPECT_EQ(BitCast<std::uint64_t>(value.AsDouble()), BitCast<std::uint64_t>(c.expected))
          << value.AsDouble();
      break;
  }
}

// Drops the parsed number and gives just the error code. The inner call must stay qualified,
// because a plain ErrorOf would find this function instead.
ErrorCode ErrorOf(std::string_view text, std::size_t pos, ValueKind type) {
  return testing::ErrorOf([&] { ParseNumber(text, pos, type); });
}

constexpr double kInt32Min = -2147483648.0;

// Ties make the integer limits uneven: "32767.5" rounds to the even 32768 and overflows, while
// "-32768.5" rounds to the even -32768 and fits. Radix digits that fit 16 bits are read as signed
// 16-bit, even for a wider type: "&HFFFF" is -1 as a double, but "&H10000" is 65536. Blanks may
// stand inside a decimal number ("1 2 3" is 123), but end a radix one. A suffix is judged before
// the range of the requested type: "1E400%" is a type mismatch, not an overflow, and "40000&"
// passes its suffix and then overflows kInt16.
const Case kCases[] = {
    // 16-bit range and rounding to nearest, ties to even, from the double.
    {"32767", kInt16, 32767, kNone, 5, kEnd},
    {"-32768", kInt16, -32768, kNone, 6, kEnd},
    {"32768", kInt16, 0, kOverflow, 0, 0},
    {"-32769", kInt16, 0, kOverflow, 0, 0},
    {"32767.4", kInt16, 32767, kNone, 7, kEnd},
    {"32767.5", kInt16, 0, kOverflow, 0, 0},
    {"-32768.5", kInt16, -32768, kNone, 8, kEnd},
    {"-32768.5000001", kInt16, 0, kOverflow, 0, 0},
    {"0.5", kInt16, 0, kNone, 3, kEnd},
    {"1.5", kInt16, 2, kNone, 3, kEnd},
    {"2.5", kInt16, 2, kNone, 3, kEnd},
    {"3.5", kInt16, 4, kNone, 3, kEnd},
    {"-2.5", kInt16, -2, kNone, 4, kEnd},
    {"2.5000001", kInt16, 3, kNone, 9, kEnd},
    {"99999999999", kInt16, 0, kOverflow, 0, 0},
    // 32-bit range: exact integers are taken as they are, others rounded.
    {"2147483647", kInt32, 2147483647, kNone, 10, kEnd},
    {"-2147483648", kInt32, kInt32Min, kNone, 11, kEnd},
    {"2147483648", kInt32, 0, kOverflow, 0, 0},
    {"-2147483649", kInt32, 0, kOverflow, 0, 0},
    {"2147483647.4", kInt32, 2147483647, kNone, 12, kEnd},
    {"2147483647.5", kInt32, 0, kOverflow, 0, 0},
    {"-2147483648.5", kInt32, kInt32Min, kNone, 13, kEnd},
    {"1E9", kInt32, 1e9, kNone, 3, kEnd},
    {"2.5", kInt32, 2, kNone, 3, kEnd},
    // Blanks, signs, points and exponents.
    {"1 2 3", kInt16, 123, kNone, 5, kEnd},
    {"- 5", kInt16, -5, kNone, 3, kEnd},
    {"+5", kInt16, 5, kNone, 2, kEnd},
    {"--5", kInt16, 0, kNone, 1, '-'},
    {"12E", kInt16, 12, kNone, 3, kEnd},
    {"12E+", kInt16, 12, kNone, 4, kEnd},
    {"1D2", kInt16, 100, kNone, 3, kEnd},
    {"1d2", kInt16, 100, kNone, 3, kEnd},
    {"1e2", kInt16, 100, kNone, 3, kEnd},
    {"5E-1", kDouble, 0.5, kNone, 4, kEnd},
    {"  -  1 . 5 E + 1  ", kDouble, -15, kNone, kWhole, kEnd},
    {"  \t\n42  ,", kInt16, 42, kNone, 8, ','},
    {"4\r2", kInt16, 42, kNone, 3, kEnd},
    {"5 \r\n ;", kInt16, 5, kNone, 5, ';'},
    {"5\xE9", kInt16, 5, kNone, 1, 0xE9},
    {"1.2.3", kDouble, 1.2, kNone, 3, '.'},
    {"1E5.5", kDouble, 1e5, kNone, 3, '.'},
    {"", kInt16, 0, kNone, 0, kEnd},
    {"-", kInt16, 0, kNone, 1, kEnd},
    {".", kInt16, 0, kNone, 1, kEnd},
    {"abc", kInt16, 0, kNone, 0, 'a'},
    {"-", kDouble, 0.0, kNone, 1, kEnd},
    {"-0", kDouble, 0.0, kNone, 2, kEnd},
    {"-0.0E5", kDouble, 0.0, kNone, 6, kEnd},
    {"0E400", kDouble, 0.0, kNone, 5, kEnd},
    // Decimal values.
    {"0.1", kDouble, 0.1, kNone, 3, kEnd},
    {".5", kDouble, 0.5, kNone, 2, kEnd},
    {"5.", kDouble, 5, kNone, 2, kEnd},
    {"0.05", kDouble, 0.05, kNone, 4, kEnd},
    {"0012.50", kDouble, 12.5, kNone, 7, kEnd},
    {"123.456", kDouble, 123.456, kNone, 7, kEnd},
    {"1.5E3", kDouble, 1500, kNone, 5, kEnd},
    {"000000000000000000000000001", kDouble, 1, kNone, 27, kEnd},
    {"0.0000000000000000000000000000001", kDouble, 1e-31, kNone, 33, kEnd},
    {"100000000000000000000", kDouble, 1e20, kNone, 21, kEnd},
    {"1E308", kDouble, 1e308, kNone, 5, kEnd},
    {"4.9E-324", kDouble, 0x1p-1074, kNone, 8, kEnd},
    {"2E-324", kDouble, 0.0, kNone, 6, kEnd},
    // Beyond the double range, and below it.
    {"1E400", kInt16, 0, kOverflow, 0, 0},
    {"1E400", kInt32, 0, kOverflow, 0, 0},
    {"1E400", kSingle, 0, kOverflow, 0, 0},
    {"1E400", kDouble, 0, kOverflow, 0, 0},
    {"1.8E308", kDouble, 0, kOverflow, 0, 0},
    {"1E99999", kDouble, 0, kOverflow, 0, 0},
    {"1E-400", kInt16, 0, kNone, 6, kEnd},
    {"1E-400", kDouble, 0.0, kNone, 6, kEnd},
    {"-1E-400", kDouble, -0.0, kNone, 7, kEnd},  // the sign goes on last
    {"1E-99999", kDouble, 0.0, kNone, 8, kEnd},
    // Single range.
    {"1E38", kSingle, 1e38, kNone, 4, kEnd},
    {"3.5E38", kSingle, 0, kOverflow, 0, 0},
    {"1E39", kSingle, 0, kOverflow, 0, 0},
    {"-1E300", kSingle, 0, kOverflow, 0, 0},
    {"1E-50", kSingle, 0.0, kNone, 5, kEnd},
    // Hexadecimal and octal.
    {"&HFFFF", kInt16, -1, kNone, 6, kEnd},
    {"&HFFFFFFFF", kInt16, -1, kNone, 10, kEnd},
    {"&H10000", kInt16, 0, kOverflow, 0, 0},
    {"&HFFFF0000", kInt16, 0, kOverflow, 0, 0},
    {"&h7fff", kInt16, 32767, kNone, 6, kEnd},
    {"&H8000", kInt16, -32768, kNone, 6, kEnd},
    {"&O17", kInt16, 15, kNone, 4, kEnd},
    {"&o17", kInt16, 15, kNone, 4, kEnd},
    {"&17", kInt16, 15, kNone, 3, kEnd},
    {"&H-10", kInt16, -16, kNone, 5, kEnd},
    {"&H-8000", kInt16, -32768, kNone, 7, kEnd},
    {"&H-FFFF", kInt16, 0, kOverflow, 0, 0},  // 0xFFFF0001 is -65535
    {"&H+F", kInt16, 15, kNone, 4, kEnd},
    {"&-7", kInt16, -7, kNone, 3, kEnd},
    {"&H1G", kInt16, 1, kNone, 3, 'G'},
    {"&O18", kInt16, 1, kNone, 3, '8'},
    {"&H1\r", kInt16, 1, kNone, 3, '\r'},
    {"&H 5", kInt16, 0, kNone, 3, '5'},
    {"&O37777777777", kInt16, -1, kNone, 13, kEnd},
    {"&HFFFF", kInt32, -1, kNone, 6, kEnd},
    {"&H10000", kInt32, 65536, kNone, 7, kEnd},
    {"&HFFFF0000", kInt32, -65536, kNone, 10, kEnd},
    {"&HFFFFFFFF", kInt32, -1, kNone, 10, kEnd},
    {"&H80000000", kInt32, kInt32Min, kNone, 10, kEnd},
    {"&HFFFF", kDouble, -1, kNone, 6, kEnd},
    {"&H8000", kSingle, -32768, kNone, 6, kEnd},
    {"&H100000000", kInt16, 0, kOverflow, 0, 0},
    {"&H100000000", kInt32, 0, kOverflow, 0, 0},
    {"&H100000000", kDouble, 0, kOverflow, 0, 0},
    {"&O40000000000", kInt32, 0, kOverflow, 0, 0},
    // A prefix without digits reads as 0.
    {"&", kInt16, 0, kNone, 1, kEnd},
    {"&H", kInt16, 0, kNone, 2, kEnd},
    {"&O", kInt32, 0, kNone, 2, kEnd},
    {"&G", kInt16, 0, kNone, 1, 'G'},
    {"&O8", kInt16, 0, kNone, 2, '8'},
    // Type suffixes.
    {"5%", kInt16, 5, kNone, 2, kEnd},
    {"-32768%", kInt16, -32768, kNone, 7, kEnd},
    {"5 % ,", kInt16, 5, kNone, 4, ','},
    {"5%%", kInt16, 5, kNone, 2, '%'},
    {"5.5%", kInt16, 0, kTypeMismatch, 0, 0},
    {"5.%", kInt16, 0, kTypeMismatch, 0, 0},
    {"40000%", kInt32, 0, kTypeMismatch, 0, 0},
    {"1E2%", kInt16, 0, kTypeMismatch, 0, 0},
    {"1E400%", kInt16, 0, kTypeMismatch, 0, 0},
    {"%", kInt16, 0, kTypeMismatch, 0, 0},
    {"1.5&", kInt32, 0, kTypeMismatch, 0, 0},
    {"2147483648&", kDouble, 0, kTypeMismatch, 0, 0},
    {"5&", kInt32, 5, kNone, 2, kEnd},
    {"40000&", kInt32, 40000, kNone, 6, kEnd},
    {"40000&", kInt16, 0, kOverflow, 0, 0},
    {"5!", kSingle, 5, kNone, 2, kEnd},
    {"5#", kDouble, 5, kNone, 2, kEnd},
    {"2.5#", kInt16, 2, kNone, 4, kEnd},
    {"&HFFFF%", kInt16, -1, kNone, 7, kEnd},
    {"&H-10%", kInt16, -16, kNone, 6, kEnd},
    {"&HFFFFFFFF%", kInt16, -1, kNone, 11, kEnd},
    {"&H10000%", kInt32, 0, kTypeMismatch, 0, 0},
    {"&H10000&", kInt32, 65536, kNone, 8, kEnd},
    {"&H5 %", kInt16, 5, kNone, 4, '%'},
    {"&%", kInt16, 0, kNone, 2, kEnd},
};

TEST(NumberReaderTest, ReadsEveryCaseOfTheTable) {
  for (const Case& c : kCases) {
    // Names the row in every failure below, including those reported from inside ExpectValue.
    SCOPED_TRACE(Describe(c));
    if (c.error != kNone) {
      EXPECT_EQ(ErrorOf(c.text, 0, c.type), c.error);
      continue;
    }
    const ParsedNumber parsed = ParseNumber(c.text, 0, c.type);
    ExpectValue(parsed.value, c);
    EXPECT_EQ(parsed.end, c.end == kWhole ? c.text.size() : c.end);
    EXPECT_EQ(parsed.next, c.next);
  }
}

// The expected floats are compared by bits. 16777217 is 2^24 + 1, half way between 16777216 and
// 16777218, and goes to the first; 16777219 lies half way between 16777218 and 16777220, and goes
// to the second.
TEST(NumberReaderTest, SingleResultsAreTheNearestFloatOfTheDouble) {
  struct SingleCase {
    std::string_view text;
    float expected;
  };
  const SingleCase cases[] = {
      {"0.1", 0.1F},
      {"0.3", 0.3F},
      {"123.456", 123.456F},
      {"-2.5", -2.5F},
      {"16777217", 16777216.0F},  // a tie goes to the even significand
      {"16777219", 16777220.0F},
      {"3.4028235E38", FLT_MAX},
      {"1.4E-45", 0x1p-149F},
      {"1E-46", 0.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    const float single = ParseNumber(c.text, 0, kSingle).value.AsSingle();
    EXPECT_EQ(BitCast<std::uint32_t>(single), BitCast<std::uint32_t>(c.expected));
  }
  // Half way between the largest single and 2^128 rounds to infinity.
  EXPECT_EQ(ErrorOf("3.40282357E38", 0, kSingle), kOverflow);
  EXPECT_EQ(ErrorOf("-3.40282357E38", 0, kSingle), kOverflow);
}

// Digits past the eighteenth must still count towards the power of ten. These texts have 25
// digits, so losing the last seven places would make the result 10^7 times too small.
TEST(NumberReaderTest, KeepsEighteenSignificantDigitsWithTheirPower) {
  const double kept = ParseNumber("1234567890123456780000000", 0, kDouble).value.AsDouble();
  EXPECT_EQ(kept, 1.23456789012345678e24);
  EXPECT_EQ(ParseNumber("1234567890123456789012345", 0, kDouble).value.AsDouble(), kept);
  EXPECT_EQ(ParseNumber("1234567890123456789999999", 0, kDouble).value.AsDouble(), kept);
  // Leading zeros do not use up the eighteen digits: counting starts at the 1, and just the final
  // 9 is beyond them.
  EXPECT_EQ(ParseNumber("0.00001234567890123456789", 0, kDouble).value.AsDouble(),
            ParseNumber("1.23456789012345678E-5", 0, kDouble).value.AsDouble());
}

// Walks a comma-separated line as a caller would. The reported end is the separator's own index,
// so each next call starts at end + 1: the numbers are read from 0, 3 and 8.
TEST(NumberReaderTest, StartsAtTheGivenPositionAndReportsWhatFollows) {
  const std::string_view line = "12, -3 ,&H1F\t\n";
  ParsedNumber parsed = ParseNumber(line, 0, kInt16);
  EXPECT_EQ(parsed.value.AsInt16(), 12);
  EXPECT_EQ(parsed.next, ',');
  parsed = ParseNumber(line, parsed.end + 1, kInt16);
  EXPECT_EQ(parsed.value.AsInt16(), -3);
  EXPECT_EQ(parsed.end, 7U);
  EXPECT_EQ(parsed.next, ',');
  parsed = ParseNumber(line, parsed.end + 1, kInt16);
  EXPECT_EQ(parsed.value.AsInt16(), 31);
  // The tab and line feed after the last number are taken as trailing blanks, so end reaches the
  // text's size of 14 and no character follows.
  EXPECT_EQ(parsed.end, line.size());
  EXPECT_EQ(parsed.next, kEnd);
  // Starting at the very end of the text is allowed and reads as 0, without an error.
  parsed = ParseNumber(line, line.size(), kInt16);
  EXPECT_EQ(parsed.value.AsInt16(), 0);
  EXPECT_EQ(parsed.next, kEnd);
}

// The text has 256 characters, so the final 5 falls outside the limit. The 1 and 254 zeros that
// remain make 1E254; a reader without the limit would give about 1E255.
TEST(NumberReaderTest, ReadsAtMost255CharactersOfTheNumber) {
  const std::string digits = "1" + std::string(254, '0') + "5";
  const ParsedNumber parsed = ParseNumber(digits, 0, kDouble);
  EXPECT_EQ(parsed.value.AsDouble(), ParseNumber("1E254", 0, kDouble).value.AsDouble());
  EXPECT_EQ(parsed.end, 255U);
  EXPECT_EQ(parsed.next, '5');

  // Leading blanks do not count towards the limit: 3 of them plus 255 characters end at 258.
  const std::string indented = "  \t" + digits;
  EXPECT_EQ(ParseNumber(indented, 0, kDouble).end, 258U);

  // Blanks inside the number do count. The 1 and 254 blanks fill the limit, so the 2 is left over
  // and the value is 1, not 12.
  const std::string blanks_inside = "1" + std::string(254, ' ') + "2";
  const ParsedNumber spaced = ParseNumber(blanks_inside, 0, kInt16);
  EXPECT_EQ(spaced.value.AsInt16(), 1);
  EXPECT_EQ(spaced.next, '2');

  // Here the suffix is the 255th character and is still taken; with one more blank, below, it is
  // the 256th and stays in the text as the next character.
  const std::string suffix_inside = "5" + std::string(253, ' ') + "%";
  EXPECT_EQ(ScanNumber(suffix_inside, 0).suffix, '%');
  const std::string suffix_outside = "5" + std::string(254, ' ') + "%";
  EXPECT_EQ(ScanNumber(suffix_outside, 0).suffix, '\0');
  EXPECT_EQ(ParseNumber(suffix_outside, 0, kInt16).next, '%');

  // The prefix counts as well: 2 characters, 252 zeros and the 1 make 255, which leaves the F
  // unread and gives 1 instead of 31.
  const std::string hex = "&H" + std::string(252, '0') + "1F";
  const ParsedNumber hex_parsed = ParseNumber(hex, 0, kInt16);
  EXPECT_EQ(hex_parsed.value.AsInt16(), 1);
  EXPECT_EQ(hex_parsed.next, 'F');
}

// ScanNumber reports overflow as a flag, where ParseNumber raises kOverflow for the same texts, so
// the fields behind that decision can be checked directly.
TEST(NumberReaderTest, ScanReportsTheIntermediateResults) {
  NumberScan scan = ScanNumber("&H100000000", 0);
  EXPECT_TRUE(scan.overflow);
  EXPECT_FALSE(scan.has_int32);
  EXPECT_EQ(scan.end, 10U);  // the digit that would pass 32 bits stays in the text

  scan = ScanNumber(" 40000&", 0);
  // The start is the index after the leading blank.
  EXPECT_EQ(scan.start, 1U);
  EXPECT_TRUE(scan.has_int32);
  // 40000 is above 32767 but within 32 bits, which agrees with the table: "40000&" is accepted for
  // kInt32 and "40000%" is a type mismatch.
  EXPECT_FALSE(scan.fits_int16);
  EXPECT_EQ(scan.int32, 40000);
  EXPECT_EQ(scan.suffix, '&');

  scan = ScanNumber("-1.0", 0);
  // A decimal point rules out the exact integer even when the value is whole, just as "5.%" is a
  // type mismatch in the table.
  EXPECT_FALSE(scan.has_int32);
  EXPECT_EQ(scan.value, -1.0);

  scan = ScanNumber("1E400", 0);
  EXPECT_TRUE(scan.overflow);
}

}  // namespace
}  // namespace digipat
