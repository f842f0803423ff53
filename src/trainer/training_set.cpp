// The 60 built-in data lines and the DataReader.
#include "trainer/training_set.hpp"

#include <algorithm>
#include <array>

#include "console/string_item.hpp"
#include "number/number_reader.hpp"
#include "runtime/run_error.hpp"
#include "trainer/program_lines.hpp"

namespace digipat {
namespace {

// Holds the training text and hands it out item by item. Both read methods take the same path:
// BeginItem skips blanks and makes sure data is left, a parser reads from pos_ and gives back
// where it stopped, and EndItem consumes the separator. Between reads the cursor is just past a
// comma, at the start of a line or at the end of the data, so numbers and labels can be read in
// any mix.
constexpr auto kTrainingData = std::to_array<std::string_view>({
    "    0, 1, 0, 0  ",   "    1, 1, 0, 0  ", "    0, 1, 0, 0", "    0, 1, 0, 0", "    1, 1, 1, 0",
    "    \"1\"         ", "    0, 1, 1, 0",   "    1, 0, 0, 1", "    0, 0, 1, 0", "    0, 1, 0, 0",
    "    1, 1, 1, 1",     "    \"2\"",        "    1, 1, 1, 0", "    0, 0, 0, 1", "    0, 1, 1, 0",
    "    0, 0, 0, 1",     "    1, 1, 1, 0",   "    \"3\"",      "    1, 0, 0, 0", "    1, 0, 1, 0",
    "    1, 1, 1, 1",     "    0, 0, 1, 0",   "    0, 0, 1, 0", "    \"4\"",      "    1, 1, 1, 1",
    "    1, 0, 0, 0",     "    1, 1, 1, 0",   "    0, 0, 0, 1", "    1, 1, 1, 0", "    \"5\"",
    "    0, 1, 1, 1",     "    1, 0, 0, 0",   "    1, 1, 1, 0", "    1, 0, 0, 1", "    0, 1, 1, 0",
    "    \"6\"",          "    1, 1, 1, 1",   "    1, 0, 0, 1", "    0, 0, 1, 0", "    0, 1, 0, 0",
    "    0, 1, 0, 0",     "    \"7\"",        "    0, 1, 1, 0", "    1, 0, 0, 1", "    0, 1, 1, 0",
    "    1, 0, 0, 1",     "    0, 1, 1, 0",   "    \"8\"",      "    0, 1, 1, 0", "    1, 0, 0, 1",
    "    0, 1, 1, 1",     "    0, 0, 0, 1",   "    1, 1, 1, 0", "    \"9\"",      "    0, 1, 1, 0",
    "    1, 0, 0, 1",     "    1, 0, 0, 1",   "    1, 0, 0, 1", "    0, 1, 1, 0", "    \"0\"",
});
// Ten glyphs of five pixel rows and one label make 10 * 6 = 60 lines; four pixels a row give 20
// per glyph.
static_assert(kTrainingData.size() == 60);
// Each data line of the text is one of the program's data lines.
static_assert(std::count_if(kSourceLines.begin(), kSourceLines.end(), [](SourceLine line) {
                return line.kind == LineKind::kData;
              }) == kTrainingData.size());

}  // namespace

std::span<const std::string_view> TrainingData() { return kTrainingData; }

// Stays on the current line. AtEnd comes first because Line() would otherwise index past the last
// line.
void DataReader::SkipBlanks() {
  while (!AtEnd() && pos_ < Line().size() && IsItemBlank(Line()[pos_])) ++pos_;
}

void DataReader::BeginItem() {
  SkipBlanks();
  if (AtEnd()) RaiseRunError(kOutOfData);
}

// After an item: a comma stays on the line, the end of a line moves to the
// next one, anything else is a syntax error.
void DataReader::EndItem() {
  SkipBlanks();
  if (pos_ >= Line().size()) {
    ++line_;
    pos_ = 0;
    return;
  }
  // A comma closing a line leaves pos_ at the line's size, so the next read takes an empty item
  // here before moving on.
  if (Line()[pos_] != ',') RaiseRunError(kSyntaxError);
  ++pos_;
}

Single DataReader::ReadSingle() {
  BeginItem();
  const ParsedNumber parsed = ParseNumber(Line(), pos_, ValueKind::kSingle);
  pos_ = parsed.end;
  EndItem();
  return parsed.value.AsSingle();
}

std::string DataReader::ReadString() {
  BeginItem();
  const StringItem item = ReadStringItem(Line(), pos_, TrailingBlanks::kSpaces);
  pos_ = item.end;
  EndItem();
  return std::string(item.text);
}

}  // namespace digipat
