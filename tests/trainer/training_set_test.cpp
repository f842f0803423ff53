// Tests of the training set and the DataReader, with the lines errors name.
#include "trainer/training_set.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "error_of.hpp"
#include "runtime/run_error.hpp"
#include "trainer/program_lines.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

TEST(TrainingSet, HoldsTheSixtyLinesExactly) {
  const auto lines = TrainingData();
  ASSERT_EQ(lines.size(), 60U);
  EXPECT_EQ(lines[0], "    0, 1, 0, 0  ");
  EXPECT_EQ(lines[1], "    1, 1, 0, 0  ");
  EXPECT_EQ(lines[5], "    \"1\"         ");
  // Four blanks, the three characters of the quoted label and nine trailing blanks make 16.
  EXPECT_EQ(lines[5].size(), 16U);
  // Only the first two rows and the first label carry trailing blanks.
  for (std::size_t n = 2; n < lines.size(); ++n) {
    if (n == 5) continue;
    // A glyph takes six lines, five pixel rows and then its label, so labels sit at indexes 5, 11
    // and so on up to 59.
    const bool label = n % 6 == 5;
    EXPECT_EQ(lines[n].size(), label ? 7U : 14U) << "line " << n;
  }
  EXPECT_EQ(lines[59], "    \"0\"");
}

TEST(TrainingSet, LoadsPatternsLabelsAndTargets) {
  testing::TrainerFixture f;
  DataReader reader(TrainingData());
  f.trainer.LoadTrainingSet(reader);
  // The loader must use up the text exactly; an item left over would mean that it read too few.
  EXPECT_TRUE(reader.AtEnd());

  const char* labels = "1234567890";
  for (int i = 1; i <= kGlyphCount; ++i) {
    EXPECT_EQ(f.state.Labels[i], std::string(1, labels[i - 1]));
    // The text gives only 20 pixels a glyph, five rows of four; element 21 is a constant 1 that
    // the loader has to supply itself.
    EXPECT_EQ(f.state.Patterns.Get(i, 21), 1.0F);
    EXPECT_EQ(f.state.Patterns.Get(i, 0), 0.0F);
    int ones = 0;
    for (int j = 1; j <= kOutputCount; ++j) ones += f.state.Targets.Get(i, j) == 1.0F ? 1 : 0;
    EXPECT_EQ(ones, 1) << "glyph " << i;
    // Together with the count above, this pins the single 1 to the glyph's own unit.
    EXPECT_EQ(f.state.Targets.Get(i, i), 1.0F) << "glyph " << i;
    EXPECT_EQ(f.state.Targets.Get(i, 0), 0.0F);
  }
  for (int m = 0; m <= kInputCount; ++m) EXPECT_EQ(f.state.Patterns.Get(0, m), 0.0F);
  // Glyph 1 with its trailing blanks reads like the others: 0 1 0 0 / 1 1 0 0.
  const float first_rows[] = {0, 1, 0, 0, 1, 1, 0, 0};
  for (int m = 1; m <= 8; ++m) EXPECT_EQ(f.state.Patterns.Get(1, m), first_rows[m - 1]);
  // Glyph 10, the digit 0: 0110 1001 1001 1001 0110.
  const float zero[] = {0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0};
  for (int m = 1; m <= 20; ++m) EXPECT_EQ(f.state.Patterns.Get(10, m), zero[m - 1]);
}

TEST(DataReader, ItemScanning) {
  // The last quote of the first line is never closed, so that item runs to the end of its line.
  // The comma inside the closed quotes belongs to its item and does not split it.
  const std::string_view lines[] = {R"(  7 , "a, b"  ,plain text  , "open)", "", "\t3"};
  DataReader reader(lines);
  EXPECT_EQ(reader.ReadSingle(), 7.0F);
  EXPECT_EQ(reader.ReadString(), "a, b");
  EXPECT_EQ(reader.ReadString(), "plain text");
  EXPECT_EQ(reader.ReadString(), "open");
  EXPECT_EQ(reader.ReadSingle(), 0.0F);  // an empty line is one empty item
  EXPECT_EQ(reader.ReadSingle(), 3.0F);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(testing::ErrorOf([&] { reader.ReadSingle(); }), kOutOfData) << "read past the end";
}

TEST(DataReader, EmptyNumericItemReadsAsZero) {
  const std::string_view lines[] = {" , 5"};
  DataReader reader(lines);
  EXPECT_EQ(reader.ReadSingle(), 0.0F);
  EXPECT_EQ(reader.ReadSingle(), 5.0F);
}

// Loads a fixture text and gives the error and the line it is reported in.
struct LoadFailure {
  ErrorCode code;
  std::uint16_t line;
};

// Loads into a fresh fixture, so no case sees another's state. After a failure the hook still
// holds the line that was running, and the program table turns the position in it into the
// reported line. Gives nullopt when the load succeeds.
std::optional<LoadFailure> LoadFixture(std::vector<std::string_view> lines) {
  testing::TrainerFixture f;
  DataReader reader(lines);
  const ErrorCode code = testing::ErrorOf([&] { f.trainer.LoadTrainingSet(reader); });
  if (code == testing::kNoError) return std::nullopt;
  const auto line = FindReportLine(ProgramLineTable(), FailurePositionInLine(f.hook.CurrentLine()));
  return LoadFailure{code, line.value_or(0)};
}

std::vector<std::string_view> GlyphWithLabel(std::string_view label_line) {
  // Five rows of four pixels make the full 20, so the next item read is the label.
  std::vector<std::string_view> lines(5, "1, 0, 0, 1");
  lines.push_back(label_line);
  return lines;
}

// A semicolon lies 11 above the character 0 in ASCII, one past the ten output units, so it tests
// the limit closely. Three pixels run out while pixels are read, at 760; a full 20 without a label
// run out at 780.
TEST(TrainingSet, FixtureErrorsNameTheirLines) {
  const struct {
    const char* name;
    std::vector<std::string_view> lines;
    ErrorCode code;
    std::uint16_t line;
  } cases[] = {
      {"bad label", GlyphWithLabel("\"A\""), kSubscriptOutOfRange, 786},
      {"label beyond 10", GlyphWithLabel("\";\""), kSubscriptOutOfRange, 786},
      {"empty label", GlyphWithLabel("\"\""), kIllegalFunctionCall, 785},
      {"quoted pixel", {"\"1\", 0"}, kSyntaxError, 760},
      {"pixel too large", {"1E39"}, kOverflow, 760},
      {"junk after item", {"1 x"}, kSyntaxError, 760},
      {"text runs out", {"1, 0, 0"}, kOutOfData, 760},
      {"no label", std::vector<std::string_view>(5, "1, 0, 0, 1"), kOutOfData, 780},
  };
  for (const auto& c : cases) {
    const auto failure = LoadFixture(c.lines);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->code, c.code) << c.name;
    EXPECT_EQ(failure->line, c.line) << c.name;
  }
}

// In the built-in set label 0 belongs to glyph 10, so label and position agree. Here it labels
// glyph 1, which shows that the label picks the unit.
TEST(TrainingSet, LabelZeroTargetsUnitTen) {
  auto lines = GlyphWithLabel("\"0\"");
  testing::TrainerFixture f;
  DataReader reader(lines);
  // Only one glyph in the text: the second glyph runs out of data.
  EXPECT_THROW(f.trainer.LoadTrainingSet(reader), RunError);
  EXPECT_EQ(f.state.Targets.Get(1, 10), 1.0F);
  // The digit stays 0 although the target is unit 10. The second glyph fails before its label is
  // read, so the first glyph's digit is still there.
  EXPECT_EQ(f.state.LabelDigit, 0.0F);
}

}  // namespace
}  // namespace digipat
