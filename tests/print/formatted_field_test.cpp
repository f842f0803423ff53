// Tests of formatted fields: the trainer's pattern, other patterns and their errors.
#include "print/formatted_field.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "error_of.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

class RecordingSink : public CharacterSink {
 public:
  void PutChar(std::uint8_t code) override { text += static_cast<char>(code); }
  std::string text;
};

// Runs one formatted statement over the items and returns what was written,
// with "<error N>" appended when an item raised.
std::string Formatted(std::string_view pattern, const std::vector<PrintValue>& items) {
  FieldPattern state;
  RecordingSink sink;
  const ErrorCode code = testing::ErrorOf([&] {
    state.Begin(pattern);
    for (const PrintValue& item : items) state.WriteItem(item, sink);
  });
  if (code != testing::kNoError) sink.text += "<error " + std::to_string(code) + ">";
  return sink.text;
}

std::string Single(std::string_view pattern, float value) {
  return Formatted(pattern, {PrintValue::Single(value)});
}

const std::string kIllegal = "<error " + std::to_string(kIllegalFunctionCall) + ">";
const std::string kMismatch = "<error " + std::to_string(kTypeMismatch) + ">";

TEST(FormattedField, TrainersPatternWorkedExamples) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0F, ".0000"},           {0.00004F, ".0000"},
      {0.00005F, ".0000"},       {0.00009F, ".0001"},
      {0.03125F, ".0313"},       {0.0625F, ".0625"},
      {0.1F, ".1000"},           {0.123449F, ".1234"},
      {0.12345F, ".1235"},       {0.26894142F, ".2689"},
      {0.5F, ".5000"},           {0.73105857F, ".7311"},
      {0.99994F, ".9999"},       {0.99995F, ".9999"},
      {0.99996F, "%1.0000"},     {0.99999F, "%1.0000"},
      {1.0F, "%1.0000"},         {1.5F, "%1.5000"},
      {12.5F, "%12.5000"},       {9999.9F, "%9999.9004"},
      {-0.25F, "%-.2500"},       {-1.5F, "%-1.5000"},
      {-999.9F, "%-999.9000"},   {10000.0F, "%.1000E+05"},
      {12345.67F, "%.1235E+05"}, {-1000.0F, "%%-.1000E+04"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Single(".####", c.value), c.text) << c.value;
    // The general way, which the integer path of the field leaves for the rest.
    EXPECT_EQ(FormatFieldByDigits(c.value, ValueKind::kSingle, kFourPlaceField).View(), c.text)
        << c.value;
  }
}

TEST(FormattedField, OtherPatterns) {
  const struct {
    const char* pattern;
    const char* texts[4];  // for 1.5, -1.5, 0.5 and 1234.5
  } cases[] = {
      {"###.##", {"  1.50", " -1.50", "  0.50", "%1234.50"}},
      {"+##.##", {" +1.50", " -1.50", " +0.50", "%+1234.50"}},
      {"##.##-", {" 1.50 ", " 1.50-", " 0.50 ", "%1234.50 "}},
      {"**#.##", {"**1.50", "*-1.50", "**0.50", "%1234.50"}},
      {"$$#.##", {" $1.50", "-$1.50", " $0.50", "%$1234.50"}},
      {"##", {" 2", "-2", " 1", "%1235"}},
  };
  const float values[4] = {1.5F, -1.5F, 0.5F, 1234.5F};
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Single(c.pattern, values[i]), c.texts[i]) << c.pattern << " " << values[i];
    }
  }
}

TEST(FormattedField, FurtherFieldForms) {
  const struct {
    const char* pattern;
    PrintValue value;
    const char* text;
  } cases[] = {
      {"#.##", PrintValue::Single(0.5F), "0.50"},  // a "0" before the point when there is room
      {"###.##", PrintValue::Single(-0.004F), " -0.00"},  // rounded to zero, keeps its sign
      {"###.##", PrintValue::Single(0.0F), "  0.00"},
      {"##.", PrintValue::Single(1.5F), " 2."},
      {"#,###.##", PrintValue::Single(1234.5F), "1,234.50"},
      {"#,###", PrintValue::Int32(1234567), "%1,234,567"},
      {"##,###,###", PrintValue::Int32(-1234567), "-1,234,567"},
      {"**$##.##", PrintValue::Single(12.5F), "**$12.50"},
      {"##.##+", PrintValue::Single(1.5F), " 1.50+"},
      {"##.##+", PrintValue::Single(-1.5F), " 1.50-"},
      {"#####", PrintValue::Int16(-32768), "%-32768"},
      {"######", PrintValue::Int16(5), "     5"},
      {"###", PrintValue::Double(1e300), "% 10D+%9"},  // wider than four: exponent form
      {"##.##^^^^", PrintValue::Single(1234.5F), " 1.23E+03"},
      {"##.##^^^^", PrintValue::Single(-1234.5F), "-1.23E+03"},
      {"##.##^^^^", PrintValue::Single(0.0F), " 0.00E+00"},
      {"##.##^^^^-", PrintValue::Single(-1234.5F), "12.35E+02-"},
      {"##.##^^^^", PrintValue::Double(1e100), " 1.00D+%0"},
      {"##.##^^^^^", PrintValue::Double(1e100), " 1.00D+100"},
      {"##.##^^^^^", PrintValue::Double(-2.5e-300), "-2.50D-300"},
      {".####", PrintValue::Double(0.5), ".5000"},
      // A value rounded to zero in a field without places shows its "0", also
      // when the sign needs the only position.
      {"#", PrintValue::Single(0.4F), "0"},
      {"#", PrintValue::Single(-0.4F), "%-0"},
      {"##", PrintValue::Single(-0.4F), "-0"},
      {"#", PrintValue::Single(-5.8e-32F), "%-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.pattern, {c.value}), c.text) << c.pattern;
  // 24 positions are allowed; places beyond the 16th digit show as zeros.
  EXPECT_EQ(Formatted("." + std::string(23, '#'), {PrintValue::Double(2.0 / 3.0)}),
            ".66666666666666660000000");
}

TEST(FormattedField, PatternScanWritesLiteralsAroundFields) {
  const struct {
    const char* pattern;
    std::vector<PrintValue> items;
    const char* text;
  } cases[] = {
      {"### units", {PrintValue::Single(1.5F)}, "  2 units"},
      // A second item restarts at the beginning of the pattern.
      {"### units", {PrintValue::Single(1.5F), PrintValue::Single(22.0F)}, "  2 units 22 units"},
      {"# ", {PrintValue::Int16(1), PrintValue::Int16(2)}, "1 2 "},
      // Items run out before the fields: the rest of the pattern is not written.
      {"(#) [#] end", {PrintValue::Int16(7)}, "(7) ["},
      {"a.b#", {PrintValue::Int16(7)}, "a.b7"},
      {"_##", {PrintValue::Int16(5)}, "#5"},
      {"#^^", {PrintValue::Int16(5)}, "5^^"},
      {"$#", {PrintValue::Int16(5)}, "$5"},
      {"*#", {PrintValue::Int16(5)}, "*5"},
      {"+!", {PrintValue::Text("xy")}, "+x"},
      {"!:\\  \\:&.",
       {PrintValue::Text("abc"), PrintValue::Text("ab"), PrintValue::Text("whole")},
       "a:ab  :whole."},
      {"\\ \\", {PrintValue::Text("abcdef")}, "abc"},
      {"\\x!", {PrintValue::Text("a")}, "\\xa"},
      {"+ #", {PrintValue::Int16(5)}, "+ 5"},
      {"+#", {PrintValue::Int16(5)}, "+5"},
      {"++#", {PrintValue::Int16(5)}, "++5"},
      {"#+", {PrintValue::Int16(5)}, "5+"},  // a trailing plus shows the sign after the digits
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.pattern, c.items), c.text) << c.pattern;
}

TEST(FormattedField, ErrorsLeaveWhatWasWritten) {
  const struct {
    const char* pattern;
    std::vector<PrintValue> items;
    std::string text;
  } cases[] = {
      {"", {PrintValue::Single(1.0F)}, kIllegal},  // before anything is written
      {"no field", {PrintValue::Single(1.0F)}, "no field" + kIllegal},
      {"_x", {PrintValue::Single(1.0F)}, "x" + kIllegal},
      {"ab#########################", {PrintValue::Single(1.0F)}, "ab" + kIllegal},  // 25
      {".########################", {PrintValue::Single(1.0F)}, kIllegal},           // 25
      {"x+", {PrintValue::Single(1.0F)}, "x+" + kIllegal},
      {"\\x", {PrintValue::Single(1.0F)}, "\\x" + kIllegal},
      {"x#", {PrintValue::Text("a")}, "x" + kMismatch},
      {"!", {PrintValue::Single(1.0F)}, kMismatch},
      {"# and !", {PrintValue::Int16(1), PrintValue::Int16(2)}, "1 and " + kMismatch},
      // The field after the first item is read before the second item.
      {"# then ##########################", {PrintValue::Int16(1)}, "1 then " + kIllegal},
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.pattern, c.items), c.text) << c.pattern;
}

TEST(FormattedField, PatternStateAfterEachItem) {
  FieldPattern state;
  RecordingSink sink;
  state.Begin("#-#");
  EXPECT_EQ(state.Remaining(), 3U);
  EXPECT_EQ(state.Pending().kind, PendingField::Kind::kNone);
  state.WriteItem(PrintValue::Int16(1), sink);
  EXPECT_EQ(sink.text, "1 ");  // "#-" is one field with a trailing sign
  EXPECT_EQ(state.Pending().kind, PendingField::Kind::kNumeric);
  EXPECT_EQ(state.Remaining(), 0U);
  EXPECT_TRUE(state.FieldUsed());
  state.WriteItem(PrintValue::Int16(2), sink);
  EXPECT_EQ(sink.text, "1 2");
  EXPECT_EQ(state.Pending().kind, PendingField::Kind::kNone);
}

// One state through statement after statement, as a print statement keeps it:
// what a scan from the start found for one text never stands for another.
TEST(FormattedField, ReusedStateAsAFreshOne) {
  const struct {
    const char* pattern;
    std::vector<PrintValue> items;
  } statements[] = {
      {".####", {PrintValue::Single(0.25F)}},
      {".####", {PrintValue::Single(0.5F), PrintValue::Single(0.75F)}},
      {"#.###", {PrintValue::Single(0.25F)}},  // the same length, another field
      {".####", {PrintValue::Single(0.25F)}},
      {"x.###", {PrintValue::Single(0.25F)}},  // literal text first: nothing kept
      {"x.###", {PrintValue::Single(0.5F), PrintValue::Single(0.75F)}},
      {"!.###", {PrintValue::Text("ab"), PrintValue::Single(0.5F)}},
      {"!.###", {PrintValue::Single(0.5F)}},  // the kept string field still refuses a number
      {"abc", {PrintValue::Single(1.0F)}},    // no field at all, each time
      {"abc", {PrintValue::Single(1.0F)}},
      {".####", {PrintValue::Text("a")}},
  };
  FieldPattern state;
  for (const auto& statement : statements) {
    RecordingSink sink;
    const ErrorCode code = testing::ErrorOf([&] {
      state.Begin(statement.pattern);
      for (const PrintValue& item : statement.items) state.WriteItem(item, sink);
    });
    if (code != testing::kNoError) sink.text += "<error " + std::to_string(code) + ">";
    EXPECT_EQ(sink.text, Formatted(statement.pattern, statement.items)) << statement.pattern;
  }
}

// Any text can be a pattern: its literal text and fields work at any length.
TEST(FormattedField, PatternOfAnyTextLength) {
  for (const std::size_t literal : {std::size_t{254}, std::size_t{300}, kMaxPatternLength - 6}) {
    const std::string pattern = std::string(literal, 'x') + " ##.##";
    const std::string text = Formatted(pattern, {PrintValue::Single(2.5F)});
    EXPECT_EQ(text.size(), literal + 6) << literal;
    EXPECT_TRUE(text.ends_with("x  2.50")) << literal;
  }
  FieldPattern state;
  state.Begin(std::string(kMaxPatternLength, '#'));
  EXPECT_EQ(state.Text().size(), std::size_t{65535});
  EXPECT_THROW(state.Begin(std::string(kMaxPatternLength + 1, 'x')), RunError);
}

TEST(FormattedField, NumericFieldIsReadInFull) {
  const struct {
    const char* pattern;  // a string field, then the numeric field under test
    NumericField field;
  } cases[] = {
      {"!**$#,##.##^^^^^+y", {7, 3, true, true, true, true, true, true, true, false}},
      {"!+$$##-", {5, 0, false, false, true, true, false, false, false, false}},
      {"!.##,#", {0, 3, false, false, false, false, false, false, false, false}},
      {"!##.##^^^", {2, 3, false, false, false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    FieldPattern state;
    RecordingSink sink;
    state.Begin(c.pattern);
    state.WriteItem(PrintValue::Text("a"), sink);
    ASSERT_EQ(state.Pending().kind, PendingField::Kind::kNumeric) << c.pattern;
    EXPECT_EQ(state.Pending().numeric, c.field) << c.pattern;
  }
}

TEST(FormattedField, TextsStayWithinTheirCapacity) {
  // The widest fields of each kind, 24 positions each.
  const char* patterns[] = {".####",
                            "########################",
                            "+###########.###########",
                            "**$,######.#############^^^^^-",
                            "#.######################^^^^^+",
                            "+.######################^^^^",
                            "$$.#^^^^",
                            "#^^^^",
                            "**.#"};
  const double values[] = {0.0, 0.5, -1.5, 1e300, -1e300, -4.9e-324, 1234567.891, -99999.5};
  for (const char* pattern : patterns) {
    for (double v : values) {
      for (ValueKind kind : {ValueKind::kSingle, ValueKind::kDouble}) {
        FieldPattern state;
        RecordingSink sink;
        state.Begin(pattern);
        const PrintValue item = kind == ValueKind::kSingle
                                    ? PrintValue::Single(static_cast<float>(v))
                                    : PrintValue::Double(v);
        state.WriteItem(item, sink);
        EXPECT_LT(sink.text.size(), kMaxFieldTextLength) << pattern << " " << v;
      }
    }
  }
}

}  // namespace
}  // namespace digipat
