// Fuzz target of the data reader against a model of the data rules.
//
// Any data text, split into lines at line feeds, read item by item as Single
// and String in an order the input chooses. The reader must agree with a model
// of the data rules (which also shows that its cursor only moves forward),
// raise only "Syntax error", "Out of DATA", "Overflow" or "Type mismatch" (a
// suffix that does not fit), and reach the end of the data.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error_of.hpp"
#include "fuzz_check.hpp"
#include "number/number_reader.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"
#include "trainer/training_set.hpp"

namespace digipat {
namespace {

constexpr std::size_t kMaxLines = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The data rules written out plainly, with the cursor as (line, position).
class DataModel {
 public:
  explicit DataModel(const std::vector<std::string_view>& lines) : lines_(lines) {}

  bool AtEnd() const { return line_ >= lines_.size(); }
  std::size_t Line() const { return line_; }
  std::size_t Position() const { return pos_; }

  float ReadSingle() {
    BeginItem();
    const ParsedNumber parsed = ParseNumber(lines_[line_], pos_, ValueKind::kSingle);
    pos_ = parsed.end;
    EndItem();
    return parsed.value.AsSingle();
  }

  std::string ReadString() {
    BeginItem();
    const std::string_view line = lines_[line_];
    std::string item;
    if (pos_ < line.size() && line[pos_] == '"') {
      std::size_t stop = pos_ + 1;
      while (stop < line.size() && line[stop] != '"') ++stop;
      item = line.substr(pos_ + 1, stop - pos_ - 1);
      pos_ = stop < line.size() ? stop + 1 : stop;
    } else {
      std::size_t stop = pos_;
      while (stop < line.size() && line[stop] != ',') ++stop;
      item = line.substr(pos_, stop - pos_);
      while (!item.empty() && item.back() == ' ') item.pop_back();
      pos_ = stop;
    }
    EndItem();
    return item;
  }

 private:
  void SkipBlanks() {
    while (pos_ < lines_[line_].size() && IsBlank(lines_[line_][pos_])) ++pos_;
  }
  void BeginItem() {
    if (AtEnd()) RaiseRunError(kOutOfData);
    SkipBlanks();
  }
  void EndItem() {
    SkipBlanks();
    if (pos_ == lines_[line_].size()) {
      ++line_;
      pos_ = 0;
    } else if (lines_[line_][pos_] == ',') {
      ++pos_;
    } else {
      RaiseRunError(kSyntaxError);
    }
  }

  const std::vector<std::string_view>& lines_;
  std::size_t line_ = 0;
  std::size_t pos_ = 0;
};

struct Outcome {
  ErrorCode error = 0;
  float single = 0.0F;
  std::string text;
};

template <typename Read>
Outcome Run(Read read) {
  Outcome outcome;
  outcome.error = testing::ErrorOf([&] { read(outcome); });
  return outcome;
}

bool AllowedError(ErrorCode code) {
  return code == kSyntaxError || code == kOutOfData || code == kOverflow || code == kTypeMismatch;
}

}  // namespace
}  // namespace digipat

// The first byte gives the read order (bit i set: item i is a String, from
// the ninth item on alternately), the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  if (size == 0) return 0;
  const std::uint8_t order = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size() && lines.size() < kMaxLines;) {
    const std::size_t stop = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }

  DataReader reader(lines);
  DataModel model(lines);
  // Every read that succeeds moves on by a character or a line, so this many
  // reads always reach the end or an error.
  const std::size_t max_reads = text.size() + lines.size() + 1;
  for (std::size_t item = 0; item <= max_reads; ++item) {
    FuzzCheck(reader.AtEnd() == model.AtEnd(), "the reader ends where the data ends");
    const bool as_string = item < 8 ? ((order >> item) & 1U) != 0 : item % 2 == 1;
    const std::size_t line_before = model.Line();
    const std::size_t pos_before = model.Position();
    const bool was_at_end = model.AtEnd();
    Outcome got;
    Outcome want;
    if (as_string) {
      got = Run([&](Outcome& o) { o.text = reader.ReadString(); });
      want = Run([&](Outcome& o) { o.text = model.ReadString(); });
    } else {
      got = Run([&](Outcome& o) { o.single = reader.ReadSingle(); });
      want = Run([&](Outcome& o) { o.single = model.ReadSingle(); });
    }
    FuzzCheck(got.error == want.error, "the reader raises what the data rules say");
    if (got.error != 0) {
      FuzzCheck(AllowedError(got.error), "only the data errors are raised");
      FuzzCheck(got.error != kOutOfData || was_at_end, "Out of DATA only at the end");
      return 0;
    }
    FuzzCheck(BitCast<std::uint32_t>(got.single) == BitCast<std::uint32_t>(want.single),
              "a numeric item has the value of the data rules");
    FuzzCheck(got.text == want.text, "a string item has the text of the data rules");
    FuzzCheck(model.Line() > line_before || model.Position() > pos_before,
              "the cursor moves forward");
  }
  FuzzCheck(false, "the reads reach the end of the data or an error");
  return 0;
}
