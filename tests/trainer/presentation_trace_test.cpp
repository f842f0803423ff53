// The trace: seed 0's lines as the reference, each line's fields, failed writes and held lines.
#include "trainer/presentation_trace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bit_cast.hpp"
#include "runtime/run_error.hpp"
#include "string_device.hpp"
#include "trainer/observed_display.hpp"
#include "trainer_fixture.hpp"
// The trace's reference is built with MPFR, which is not built for WebAssembly.
#if !defined(__EMSCRIPTEN__)
#include "error_sum_reference.hpp"
#include "reference_data.hpp"
#include "shortest_reference.hpp"
#endif

namespace digipat {
namespace {

using testing::StringDevice;

#if !defined(__EMSCRIPTEN__)
using testing::ReferenceErrorStep;
using testing::ReferenceShortest;

// The whole trace of seed 0, line by line from the reference activations (bit
// patterns) and the display's texts in tests/data; each glyph's digit is its
// label in the training set.
std::vector<std::string> ReferenceTrace(const TrainerState& loaded) {
  const auto shown = testing::ReferenceDataLines("seed0-display.txt");
  const auto bits = testing::ReferenceDataLines("seed0-activations.txt");
  std::vector<std::string> lines{std::string(TraceHeader())};
  for (std::size_t i = 0; i < bits.size(); ++i) {
    std::istringstream shown_in(shown[i]);
    std::istringstream bits_in(bits[i]);
    int pass = 0;
    int character = 0;
    shown_in >> pass >> character;
    bits_in >> pass >> character;
    const std::string& label = loaded.Labels.at(static_cast<std::size_t>(character));
    std::string line = "0," + std::to_string(pass) + "," + std::to_string(character) + "," + label;
    std::array<float, 10> outputs{};
    for (int j = 0; j < 10; ++j) {
      std::string text;
      shown_in >> text;
      line += "," + text;
    }
    for (float& out : outputs) {
      std::string hex;
      bits_in >> hex;
      out = BitCast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
      line += "," + ReferenceShortest(out);
    }
    const int target = character;  // the glyphs are 1 to 9, then 0 for neuron 10
    float error = 0;
    bool alone = true;
    for (int j = 1; j <= 10; ++j) {
      const float out = outputs[static_cast<std::size_t>(j - 1)];
      error = ReferenceErrorStep(j == target ? 1.0F : 0.0F, out, error);
      if (j != target && !(out < outputs[static_cast<std::size_t>(target - 1)])) alone = false;
    }
    line += "," + std::to_string(target) + "," + ReferenceShortest(error) + (alone ? ",1" : ",0");
    lines.push_back(line + "\n");
  }
  return lines;
}

TEST(PresentationTrace, SeedZeroIsTheReference) {
  testing::TrainerFixture f(0);
  StringDevice device;
  PresentationTrace trace(device);
  trace.SetSeed(0);
  PresentationObserver* observers[] = {&trace};
  NoDisplay none;
  ObservedDisplay display(none, observers);
  f.Prepare();
  f.trainer.TrainNetwork(display);
  ASSERT_TRUE(trace.Flush());
  EXPECT_GT(device.writes, 10) << "the buffer is written as it fills";
  const std::vector<std::string> expected = ReferenceTrace(f.state);
  ASSERT_EQ(expected.size(), 10001U);
  std::size_t at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(device.text.substr(at, expected[i].size()), expected[i]) << "line " << i + 1;
    at += expected[i].size();
  }
  EXPECT_EQ(at, device.text.size());
  EXPECT_EQ(device.text.find('\r'), std::string::npos);
}
#else
TEST(PresentationTrace, SeedZeroIsTheReference) {
  GTEST_SKIP() << "MPFR, the exact reference of the squared errors, is not built for WebAssembly";
}
#endif

TEST(PresentationTrace, AFailedWriteEndsTheRunAndIsNotTriedAgain) {
  testing::TrainerFixture f(0);
  StringDevice device;
  device.fail = true;
  PresentationTrace trace(device);
  PresentationObserver* observers[] = {&trace};
  NoDisplay none;
  ObservedDisplay display(none, observers);
  f.Prepare();
  try {
    f.trainer.TrainNetwork(display);
    FAIL() << "the run went on";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Code(), kTraceFailure);
  }
  EXPECT_LT(f.state.PassNumber, 1000.0F);
  EXPECT_FALSE(trace.Flush());
  EXPECT_EQ(device.writes, 1);
}

// The seed and the glyph's digit lead each line; at the widest values every
// field is still whole.
TEST(PresentationTrace, LinesLeadWithTheSeedAndTheGlyphsDigit) {
  const struct {
    std::int16_t seed;
    int pass;
    int character;
    std::string_view leading;
  } cases[] = {{0, 1, 1, "0,1,1,1,"},
               {-1, 7, 9, "-1,7,9,9,"},
               {32767, 1000, 10, "32767,1000,10,0,"},
               {-32768, 1000, 10, "-32768,1000,10,0,"}};
  // Nine digits and a two-digit exponent, the longest shortest text of a
  // Single; and shown as ".####", the longest overflowed field.
  const auto widest = BitCast<float>(std::uint32_t{0x9E55B61C});
  for (const auto& c : cases) {
    PresentationRecord record;
    record.pass = c.pass;
    record.character = c.character;
    record.target = 10;
    record.outputs.fill(widest);
    record.squared_error = widest;
    const std::string line(FormatTraceLine(c.seed, record).View());
    EXPECT_TRUE(line.starts_with(c.leading)) << line;
    EXPECT_TRUE(line.ends_with(",-1.13137854e-20,10,-1.13137854e-20,0\n")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 26) << line;
  }
  PresentationRecord widest_line;
  widest_line.pass = 1000;
  widest_line.character = 10;
  widest_line.target = 10;
  widest_line.outputs.fill(widest);
  widest_line.squared_error = widest;
  EXPECT_EQ(FormatTraceLine(-32768, widest_line).Size(), kMaxTraceLineLength);
  const std::string_view header = TraceHeader();
  EXPECT_TRUE(header.starts_with("seed,pass,character,digit,shown_1,")) << header;
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 26);
}

// A device that checks what the trace holds for it: whole lines only, from
// the start of the bytes its next write takes, and nothing once written.
class HoldingDevice final : public TraceDevice {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    EXPECT_EQ(bytes.data(), held.data());
    EXPECT_EQ(bytes.size(), held.size());
    text.append(bytes.begin(), bytes.end());
    return true;
  }
  void Hold(std::span<const std::uint8_t> whole_lines) override {
    ++holds;
    if (!whole_lines.empty()) {
      if (whole_lines.back() != '\n') ++partial;
      if (!held.empty() && whole_lines.data() != held.data()) ++moved;
    }
    held = whole_lines;
  }
  std::string text;
  std::span<const std::uint8_t> held;
  int holds = 0;
  int partial = 0;
  int moved = 0;
};

TEST(PresentationTrace, HoldsItsWholeLinesUntilTheyAreWritten) {
  HoldingDevice device;
  PresentationTrace trace(device);
  EXPECT_EQ(std::string(device.held.begin(), device.held.end()), TraceHeader());
  PresentationRecord record;
  record.pass = 1;
  std::string expected(TraceHeader());
  constexpr int kPresentations = 1000;  // past a full buffer
  for (int i = 0; i < kPresentations; ++i) {
    record.character = i % 10 + 1;
    expected += FormatTraceLine(0, record).View();
    trace.OnPresentation(record);
    EXPECT_EQ(device.text.size() + device.held.size(), expected.size()) << "presentation " << i;
  }
  ASSERT_FALSE(device.text.empty()) << "the buffer never filled";
  ASSERT_TRUE(trace.Flush());
  EXPECT_TRUE(device.held.empty());
  EXPECT_EQ(device.text, expected);
  EXPECT_EQ(device.holds, kPresentations + 3);  // the header, each line, each flush
  EXPECT_EQ(device.partial, 0);
  EXPECT_EQ(device.moved, 0);
}

}  // namespace
}  // namespace digipat
