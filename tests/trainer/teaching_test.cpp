// The forward pass, the presentation records, the trace, the teaching view and the glyph editor.
#include <gtest/gtest.h>
// The trace's reference is built with MPFR, which is not built for WebAssembly.
#if !defined(__EMSCRIPTEN__)
#include <gmp.h>
#include <mpfr.h>
#endif

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "memory_host.hpp"
#include "print/formatted_field.hpp"
#include "print/shortest_text.hpp"
#include "reference_data.hpp"
#include "runtime/bit_cast.hpp"
#include "trainer/forward_pass.hpp"
#include "trainer/glyph_editor.hpp"
#include "trainer/pass_tally.hpp"
#include "trainer/presentation.hpp"
#include "trainer/presentation_trace.hpp"
#include "trainer/program.hpp"
#include "trainer/progress_display.hpp"
#include "trainer/teaching_view.hpp"
#include "trainer_fixture.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

// The shortest round-trip text found the slow way: the fewest digits that
// printf's correctly rounded exponent form gives and strtof reads back, then
// plain or exponent notation, whichever is shorter (plain on a tie); a
// whole number in plain notation with its own digits.
std::string ReferenceShortest(float value) {
  // Zero is handled first because 0 and -0 compare equal; only the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::string digits;
  int exponent = 0;
  const bool negative = value < 0;
  // Nine significant digits identify any float, so every finite value leaves the loop through the
  // break. Starting at one digit makes the first match the shortest, and it therefore has no
  // trailing zeros.
  for (int precision = 1; precision <= 9; ++precision) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.*e", precision - 1, static_cast<double>(value));
    if (std::strtof(text.data(), nullptr) != value) continue;
    const std::string form(text.data());
    const std::size_t e = form.find('e');
    // Only the digits are kept, without sign or point: -1.1754944e-38 gives 11754944. The sign is
    // put back at the end.
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
      if (form[i] != '.') digits += form[i];
    }
    exponent = std::atoi(form.c_str() + e + 1);
    break;
  }
  std::string plain;
  const int count = static_cast<int>(digits.size());
  // With d digits the value is whole once the exponent reaches d - 1. 123456789.0F is stored as
  // 123456792; its shortest digits are 12345679 with exponent 8, so this branch prints the stored
  // number instead of padding with a zero.
  if (exponent >= count - 1) {
    // A whole number: its own digits are as short as the rounded ones and nearer.
    std::array<char, 48> whole{};
    std::snprintf(whole.data(), whole.size(), "%.0f", std::fabs(static_cast<double>(value)));
    plain = whole.data();
  } else if (exponent >= 0) {
    // The point goes after exponent + 1 digits: digits 15 with exponent 0 become 1.5.
    plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    // An exponent of -3 puts two zeros after the point, so the digit 1 becomes 0.001.
    plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::array<char, 16> power{};
  std::snprintf(power.data(), power.size(), "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  const std::string scientific =
      digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + power.data();
  const std::string sign = negative ? "-" : "";
  // 0.001 and 1e-03 are both five characters long, and the tie goes to plain. 0.0001 has six
  // against five for 1e-04, so there the exponent form wins.
  return sign + (scientific.size() < plain.size() ? scientific : plain);
}

TEST(ShortestText, KnownValues) {
  const struct {
    float value;
    std::string_view text;
  } cases[] = {
      {0.0F, "0"},
      {-0.0F, "-0"},
      {1.0F, "1"},
      {0.5F, "0.5"},
      {0.1F, "0.1"},
      {1.0F / 3, "0.33333334"},
      {0.001F, "0.001"},
      {0.0001F, "1e-04"},  // shorter than 0.0001
      {1e-5F, "1e-05"},
      {16777216.0F, "16777216"},
      {123456789.0F, "123456792"},  // as short as 123456790, and exact
      {1e10F, "1e+10"},
      {FLT_MAX, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-FLT_MIN, "-1.1754944e-38"},
      {0.91572523F, "0.91572523"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestText(c.value).View(), c.text) << c.text;
}

TEST(ShortestText, AgreesWithTheSlowWayAndReadsBack) {
  // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const auto value = BitCast<float>(static_cast<std::uint32_t>(random()));
    // Infinities and NaNs are left out, as the reference handles only finite values. They are
    // about one pattern in 256, some 800 of the 200000, so the lower bound after the loop holds
    // with room to spare.
    if (!std::isfinite(value)) continue;
    const std::string text(ShortestText(value).View());
    ASSERT_EQ(text, ReferenceShortest(value)) << BitCast<std::uint32_t>(value);
    // Comparing bits rather than values also requires -0 to read back as -0.
    ASSERT_EQ(BitCast<std::uint32_t>(std::strtof(text.c_str(), nullptr)),
              BitCast<std::uint32_t>(value));
    ++checked;
  }
  EXPECT_GT(checked, 190000);
}

TEST(Presentation, SquaredErrorAndRecognition) {
  NetworkOutputs targets{};
  targets[2] = 1;  // neuron 3
  NetworkOutputs outputs{};
  // With all outputs at zero only the target neuron is wrong, by 1, so the sum is 1.
  EXPECT_EQ(SquaredError(outputs, targets), 1.0F);
  outputs.fill(0.5F);
  // 0.5 is equally far from a target of 0 and of 1, so each of the ten neurons adds 0.25.
  EXPECT_EQ(SquaredError(outputs, targets), 2.5F);
  EXPECT_FALSE(IsRecognised(outputs, 3)) << "a tie of all ten";
  EXPECT_TRUE(IsHighest(outputs, 1) && IsHighest(outputs, 10));
  outputs[2] = 0.75F;
  EXPECT_TRUE(IsRecognised(outputs, 3));
  EXPECT_FALSE(IsHighest(outputs, 1));
  outputs[9] = 0.75F;
  EXPECT_FALSE(IsRecognised(outputs, 3)) << "a tie with neuron 10";
  EXPECT_TRUE(IsHighest(outputs, 3) && IsHighest(outputs, 10));
  // 0 is no neuron number; TargetNeuron gives it when no target is set, and it must never count as
  // recognised.
  EXPECT_FALSE(IsRecognised(outputs, 0));
  EXPECT_EQ(TargetNeuron(targets), 3);
  EXPECT_EQ(TargetNeuron(NetworkOutputs{}), 0);
}

// Calls `check` with every presentation of a seed-0 run and the state as it
// stands at display point 3.
template <typename Check>
void EveryPresentation(testing::TrainerFixture& f, Check check) {
  // The observer only refers to the check, so whatever the check counts or collects stays with the
  // caller's object for the whole run.
  struct Observer final : PresentationObserver {
    explicit Observer(Check& c) : check(c) {}
    void OnPresentation(const PresentationRecord& record) override { check(record); }
    Check& check;
  } observer(check);
  PresentationObserver* observers[] = {&observer};
  NoDisplay none;
  // The observed display wraps one that shows nothing, so the trainer's display points become
  // records for the observers without any screen.
  ObservedDisplay display(none, observers);
  f.Prepare();
  f.trainer.TrainNetwork(display);
}

TEST(ForwardPass, GivesEveryPresentationsOutputsBitForBit) {
  testing::TrainerFixture f(0);
  int presentations = 0;
  int differences = 0;
  EveryPresentation(f, [&](const PresentationRecord& record) {
    ++presentations;
    // The inputs and weights are read from the live state during the callback. This can only agree
    // with the record while the state still holds the weights that produced its outputs; after a
    // weight change the same call would give other bits.
    const NetworkOutputs outputs = ForwardPass(f.state, TrainingInputs(f.state, record.character));
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      if (BitCast<std::uint32_t>(outputs[j]) != BitCast<std::uint32_t>(record.outputs[j])) {
        ++differences;
      }
    }
  });
  EXPECT_EQ(presentations, 10000);
  EXPECT_EQ(differences, 0);
}

class StringDevice final : public TraceDevice {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    // Failed attempts are counted too, which lets the failure test show that a write is not tried
    // again.
    ++writes;
    if (fail) return false;
    text.append(bytes.begin(), bytes.end());
    return true;
  }
  std::string text;
  int writes = 0;
  bool fail = false;
};

#if !defined(__EMSCRIPTEN__)
// (t - o) * (t - o) + e in 64-bit precision, rounded to 24 bits: one step
// of a trainer statement, as MPFR computes it.
float ReferenceErrorStep(float target, float output, float error) {
  mpfr_t d;
  mpfr_t sum;
  // The list of numbers is variadic and ends at a null pointer, which needs the cast to have the
  // pointer type that MPFR reads. mpfr_clears below ends its list the same way.
  mpfr_inits2(64, d, sum, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(d, target, MPFR_RNDN);
  // Widening a float to double is exact, so the only rounding in each operation is the one to 64
  // bits.
  mpfr_sub_d(d, d, static_cast<double>(output), MPFR_RNDN);
  mpfr_mul(d, d, d, MPFR_RNDN);
  mpfr_add_d(sum, d, static_cast<double>(error), MPFR_RNDN);
  // This is the second rounding, from 64 to 24 bits. The caller passes the result back in as the
  // next step's error, so the loss builds up step by step as it does with a stored Single.
  const float stored = mpfr_get_flt(sum, MPFR_RNDN);
  mpfr_clears(d, sum, static_cast<mpfr_ptr>(nullptr));
  return stored;
}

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

// error + sum in 64-bit precision, rounded to 24 bits.
float ReferenceSumStep(float error, float sum) {
  mpfr_t total;
  mpfr_init2(total, 64);
  // A float fits exactly into 64 bits, so the only roundings are those of the addition and of the
  // store into a Single.
  mpfr_set_flt(total, error, MPFR_RNDN);
  mpfr_add_d(total, total, static_cast<double>(sum), MPFR_RNDN);
  const float stored = mpfr_get_flt(total, MPFR_RNDN);
  mpfr_clear(total);
  return stored;
}

// Each pass's error summed with MPFR from the reference activations, every
// step rounded to 64 bits and then stored as a Single, and its count of
// glyphs whose target alone is highest.
std::vector<PassScore> ReferencePassScores() {
  std::vector<PassScore> scores;
  float sum = 0;
  int recognised = 0;
  for (const std::string& line : testing::ReferenceDataLines("seed0-activations.txt")) {
    std::istringstream in(line);
    int pass = 0;
    int character = 0;
    in >> pass >> character;
    std::array<float, 10> outputs{};
    for (float& out : outputs) {
      std::string hex;
      in >> hex;
      out = BitCast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    }
    float error = 0;
    int higher = 0;
    for (int j = 1; j <= 10; ++j) {
      const float out = outputs[static_cast<std::size_t>(j - 1)];
      error = ReferenceErrorStep(j == character ? 1.0F : 0.0F, out, error);
      // A neuron equal to the target counts here as well, so zero means that the target is
      // strictly above the other nine.
      if (j != character && !(out < outputs[static_cast<std::size_t>(character - 1)])) ++higher;
    }
    // Glyph 1 starts a pass: its error replaces the old sum, and the count of recognised glyphs
    // restarts with it. From glyph 2 on, each complete glyph error is added and the sum stored
    // again.
    sum = character == 1 ? error : ReferenceSumStep(error, sum);
    recognised = (character == 1 ? 0 : recognised) + (higher == 0 ? 1 : 0);
    // A score is taken only after glyph 10, which gives one for each of the 1000 passes.
    if (character == 10) scores.push_back({.pass = pass, .error = sum, .recognised = recognised});
  }
  return scores;
}

TEST(PassTally, SeedZeroScoresAreTheReference) {
  testing::TrainerFixture f(0);
  PassTally tally;
  std::vector<PassScore> scores;
  EveryPresentation(f, [&](const PresentationRecord& record) {
    // Add returns a score only for the presentation that completes a pass; the other nine return
    // nothing.
    if (const auto score = tally.Add(record)) scores.push_back(*score);
  });
  const std::vector<PassScore> expected = ReferencePassScores();
  ASSERT_EQ(expected.size(), 1000U);
  ASSERT_EQ(scores.size(), expected.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    ASSERT_EQ(scores[i].pass, static_cast<int>(i) + 1);
    // The errors are compared as bits, so a sum kept in higher precision and rounded only at the
    // end would show up here.
    ASSERT_EQ(BitCast<std::uint32_t>(scores[i].error), BitCast<std::uint32_t>(expected[i].error))
        << "pass " << i + 1;
    ASSERT_EQ(scores[i].recognised, expected[i].recognised) << "pass " << i + 1;
  }
  EXPECT_LT(scores.front().recognised, 10);
  EXPECT_EQ(scores.back().recognised, 10);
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
  // The failure has to arrive as a RunError out of TrainNetwork. Only then is its code compared;
  // reaching the line after the call is itself a failure.
  try {
    f.trainer.TrainNetwork(display);
    FAIL() << "the run went on";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Code(), kTraceFailure);
  }
  // The run must have stopped at the failed write, well before its last pass.
  EXPECT_LT(f.state.PassNumber, 1000.0F);
  // A flush after the failure still reports it but makes no new attempt, so the count of writes
  // stays at one.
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
PresentationRecord Presented(int pass, int character, Single error, bool recognised) {
  PresentationRecord record;
  record.pass = pass;
  record.character = character;
  record.squared_error = error;
  record.recognised = recognised;
  return record;
}

TEST(PassTally, ScoresEachCompletePassOnItsOwnWithEveryStepStored) {
  // 1 + 2^-24 is a tie that a Single rounds back to 1, step by step; summed
  // in one go, nine of them would give 1 + 2^-21.
  const Single tiny = 1.0F / 16777216;
  PassTally tally;
  for (int character = 1; character <= 9; ++character) {
    EXPECT_FALSE(tally.Add(Presented(1, character, character == 1 ? 1.0F : tiny, true)))
        << "no score before the pass's last glyph: " << character;
  }
  // The nine tiny errors together are 4.5 steps of 2^-23 above 1. Added at once they would round
  // to the even 4 steps, which is 1 + 2^-21; stored after each addition, the sum never leaves 1.
  const auto first = tally.Add(Presented(1, 10, tiny, false));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pass, 1);
  EXPECT_EQ(first->error, 1.0F);
  EXPECT_EQ(first->recognised, 9);
  // The next pass starts from nothing: its sum and count are its own.
  for (int character = 1; character <= 9; ++character) {
    EXPECT_FALSE(tally.Add(Presented(2, character, 0.25F, character == 4)));
  }
  // Ten errors of 0.25 make exactly 2.5, and only glyphs 4 and 10 are recognised. Anything carried
  // over from the first pass would change both numbers.
  const auto second = tally.Add(Presented(2, 10, 0.25F, true));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->pass, 2);
  EXPECT_EQ(second->error, 2.5F);
  EXPECT_EQ(second->recognised, 2);
}

TEST(TeachingView, BarAndCurveLevels) {
  // A full bar is 32 halves, rounded to the nearest: 1/64 is exactly half of one and rounds up to
  // 1, a little less gives 0, and 0.99 is 31.68 and gives 32. Negative outputs and NaN give an
  // empty bar.
  const struct {
    float output;
    int halves;
  } bars[] = {
      {0.0F, 0},  {1.0F / 64 - 1e-6F, 0}, {1.0F / 64, 1}, {0.5F, 16}, {0.99F, 32}, {1.0F, 32},
      {-1.0F, 0}, {std::nanf(""), 0}};
  for (const auto& c : bars) EXPECT_EQ(TeachingView::BarLength(c.output), c.halves) << c.output;
  // The levels fit four steps for each factor of ten above 0.001, rounded up and held at 20. An
  // error of 1 is three factors of ten up and gives 12; 20 is 4.3 of them, which makes 17.2 and so
  // level 18.
  const struct {
    float error;
    int level;
  } curve[] = {{0.0F, 0},  {0.001F, 0}, {0.0011F, 1}, {0.01F, 4}, {0.011F, 5},
               {1.0F, 12}, {20.0F, 18}, {56.3F, 20},  {1e6F, 20}};
  for (const auto& c : curve) EXPECT_EQ(TeachingView::CurveLevel(c.error), c.level) << c.error;
}

std::string LayerRow(const CellGrid& grid, int row) {
  std::string text;
  // Grid columns count from 1 but the string from 0, so the callers' substr(73) starts at column
  // 74.
  for (const Cell cell : grid.Row(row)) text += static_cast<char>(cell.code);
  return text;
}

// The view leaves the display's columns of rows 1 to 12 alone, and rows 13
// and 25 (where the cursor waits, and the key line) wholly.
void ExpectDisplayColumnsAndFreeRowsBlank(const CellGrid& layer) {
  for (int row = 1; row <= 12; ++row) {
    // The first 51 characters are columns 1 to 51, the part of these rows kept for the display's
    // own text.
    EXPECT_EQ(LayerRow(layer, row).substr(0, 51), std::string(51, ' ')) << row;
  }
  for (const int row : {13, 25}) EXPECT_EQ(LayerRow(layer, row), std::string(80, ' ')) << row;
}

TEST(TeachingView, DrawsBesideTheDisplayOnlyInCellsItLeavesBlank) {
  MemoryHost host;
  host.EnableViewLayer();
  testing::TrainerFixture f(0);
  Screen screen(host);
  TextOutput output(screen, host, f.events, nullptr);
  ProgressDisplay progress(screen, output);
  TeachingView view(*host.ViewLayer(), host);
  bool overlapped = false;
  struct Checker final : PresentationObserver {
    Checker(MemoryHost& h, bool& o) : host(h), overlapped(o) {}
    void OnPresentation(const PresentationRecord& /*record*/) override {
      const CellGrid& layer = *host.ViewLayer();
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          if (layer.CellAt(row, column) != Cell{} && !host.Grid().FreeAt(row, column)) {
            overlapped = true;
          }
        }
      }
    }
    MemoryHost& host;
    bool& overlapped;
  } checker(host, overlapped);
  PresentationObserver* observers[] = {&view, &checker};
  ObservedDisplay display(progress, observers);
  f.Prepare();
  f.trainer.TrainNetwork(display);
  EXPECT_FALSE(overlapped);

  const CellGrid& layer = *host.ViewLayer();
  ExpectDisplayColumnsAndFreeRowsBlank(layer);
  EXPECT_EQ(LayerRow(layer, 21).substr(0, 19), "recognised 10 of 10");
  EXPECT_EQ(LayerRow(layer, 14).substr(0, 47), "Glyph              Pass error, passes 1 to 1000");
  // Glyph 10 (the digit 0) was presented last: its pixels, two cells each.
  for (int r = 0; r < 5; ++r) {
    for (int k = 0; k < 4; ++k) {
      const bool on = f.state.Patterns.Get(10, r * 4 + k + 1) != 0;
      EXPECT_EQ(layer.CellAt(15 + r, 3 + 2 * k).code, on ? 219 : 176) << r << k;
    }
  }
  // Neuron 10 was the target and the highest: both marks on row 10 alone.
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(layer.CellAt(row, 71).code, row == 10 ? 'T' : ' ') << row;
    EXPECT_EQ(layer.CellAt(row, 72).code, row == 10 ? 17 : ' ') << row;
  }
  // Every one of the 50 curve columns drawn; it falls from the first to the last.
  auto height = [&](int column) {
    int cells = 0;
    for (int row = 15; row <= 24; ++row) cells += layer.CellAt(row, column).code != ' ' ? 1 : 0;
    return cells;
  };
  for (int column = 26; column < 76; ++column) EXPECT_GT(height(column), 0) << column;
  EXPECT_GT(height(26), height(75) + 3);
  // Nothing right of the curve's 50 columns (26 to 75): pass 1000 is drawn
  // in column 75, never in 76.
  for (int row = 15; row <= 24; ++row) {
    EXPECT_EQ(LayerRow(layer, row).substr(75), "     ") << row;
  }
}

// A score that falls from two digits to one leaves nothing of the longer
// text behind: "recognised 10 of 10" becomes "recognised 9 of 10", and back.
TEST(TeachingView, AScoreThatFallsLeavesNoDigitBehind) {
  MemoryHost host;
  host.EnableViewLayer();
  TeachingView view(*host.ViewLayer(), host);
  const auto pass = [&](int number, int recognised) {
    for (int character = 1; character <= 10; ++character) {
      view.OnPresentation(Presented(number, character, 0.5F, character <= recognised));
    }
    return LayerRow(*host.ViewLayer(), TeachingView::kScoreRow).substr(0, 22);
  };
  EXPECT_EQ(pass(1, 10), "recognised 10 of 10   ");
  EXPECT_EQ(pass(2, 9), "recognised 9 of 10    ");
  EXPECT_EQ(pass(3, 10), "recognised 10 of 10   ");
  EXPECT_EQ(pass(4, 0), "recognised 0 of 10    ");
}

GlyphPixels Blank() { return GlyphPixels{}; }

Key Char(char c) { return Key::Character(static_cast<std::uint8_t>(c)); }

TEST(GlyphEditor, KeysMoveToggleLoadAndLeave) {
  testing::TrainerFixture f(0);
  f.Prepare();
  using Outcome = GlyphEditor::Outcome;
  const Key up = Key::Named(NamedKey::kUp);
  const Key down = Key::Named(NamedKey::kDown);
  const Key left = Key::Named(NamedKey::kLeft);
  const Key right = Key::Named(NamedKey::kRight);
  // The outcome compared is that of the last key alone. A move against an edge gives kNone and
  // leaves the cursor in place, so four times right ends in column 4. The pixel number is (row -
  // 1) * 4 + column: row 2, column 2 is 6.
  const struct {
    std::vector<Key> keys;
    Outcome last;
    int row;
    int column;
    std::vector<int> on;  // pixels on, numbered 1 to 20 row by row
  } cases[] = {
      {{Char(' ')}, Outcome::kChanged, 1, 1, {1}},
      {{Char(' '), Char(' ')}, Outcome::kChanged, 1, 1, {}},
      {{up}, Outcome::kNone, 1, 1, {}},
      {{left}, Outcome::kNone, 1, 1, {}},
      {{right, right, right, right}, Outcome::kNone, 1, 4, {}},
      {{down, down, down, down, down}, Outcome::kNone, 5, 1, {}},
      {{right, down, Char(' ')}, Outcome::kChanged, 2, 2, {6}},
      {{down, down, down, down, right, right, right, Char(' ')}, Outcome::kChanged, 5, 4, {20}},
      {{down, up}, Outcome::kMoved, 1, 1, {}},
      {{Char('x')}, Outcome::kNone, 1, 1, {}},
      {{Key::Named(NamedKey::kHome)}, Outcome::kNone, 1, 1, {}},
      {{Char('\r')}, Outcome::kLeave, 1, 1, {}},
      {{Char('\x1b')}, Outcome::kLeave, 1, 1, {}},
      {{Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone}}, Outcome::kLeave, 1, 1, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Every case starts with a new editor, so neither the cursor nor the pixels carry over from
    // the one before.
    GlyphEditor editor(f.state, Blank());
    Outcome outcome = Outcome::kNone;
    for (const Key key : c.keys) outcome = editor.Apply(key);
    EXPECT_EQ(outcome, c.last) << "case " << i;
    EXPECT_EQ(editor.CursorRow(), c.row) << "case " << i;
    EXPECT_EQ(editor.CursorColumn(), c.column) << "case " << i;
    GlyphPixels expected{};
    for (const int m : c.on) expected[static_cast<std::size_t>(m - 1)] = true;
    EXPECT_EQ(editor.Pixels(), expected) << "case " << i;
  }
}

TEST(GlyphEditor, DigitKeysLoadTrainingGlyphsAndOutputsAreOneForwardPass) {
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay none;
  f.trainer.TrainNetwork(none);
  for (int c = 1; c <= 10; ++c) {
    GlyphEditor editor(f.state, Blank());
    // Glyphs 1 to 9 have their own digits as keys; for glyph 10 the remainder is 0, so its key is
    // the character 0.
    const char digit = static_cast<char>('0' + c % 10);
    ASSERT_EQ(editor.Apply(Char(digit)), GlyphEditor::Outcome::kChanged) << digit;
    EXPECT_EQ(editor.MatchingTarget(), c) << digit;
    EXPECT_EQ(editor.Outputs(), ForwardPass(f.state, TrainingInputs(f.state, c))) << digit;
    // The trained network recognises every training glyph; one pixel off
    // it is no training glyph any more.
    EXPECT_TRUE(IsRecognised(editor.Outputs(), c)) << digit;
    // Space toggles the pixel under the cursor, so the glyph now differs from the loaded one in
    // exactly one place.
    editor.Apply(Char(' '));
    EXPECT_EQ(editor.MatchingTarget(), 0) << digit;
    EXPECT_NE(editor.Outputs(), ForwardPass(f.state, TrainingInputs(f.state, c))) << digit;
  }
}

// Under the view a pause shows the held line beside the display while it
// holds the run, and the line goes when the run goes on; the waiter hears of
// both. Without the view nothing of it is drawn.
TEST(TeachingView, AHoldShowsTheHeldLineWhileItHoldsTheRun) {
  struct PauseAtFifth final : PresentationObserver {
    explicit PauseAtFifth(KeyEvents& e) : events(e) {}
    void OnPresentation(const PresentationRecord& /*record*/) override {
      if (++count == 5) events.PostPauseKey();
    }
    KeyEvents& events;
    int count = 0;
  };
  struct Waiter final : EventWaiter {
    Waiter(MemoryHost& h, KeyEvents& e) : host(h), events(e) {}
    void WaitForKeyEvent() override {
      layer_while_held = LayerRow(*host.ViewLayer(), TeachingView::kHeldRow);
      events.PostOrdinaryKey();
    }
    void OnHold(bool held) override { holds.push_back(held); }
    MemoryHost& host;
    KeyEvents& events;
    std::string layer_while_held;
    std::vector<bool> holds;
  };
  const std::string blank_row(80, ' ');
  for (const bool view : {true, false}) {
    MemoryHost host;
    host.EnableViewLayer();
    KeyEvents events;
    Waiter waiter(host, events);
    PauseAtFifth pauser(events);
    host.PushText("0\r");
    RunOptions options;
    options.view = view;
    options.observer = &pauser;
    EXPECT_EQ(RunProgram(host, events, waiter, nullptr, options), kExitNormal) << view;
    EXPECT_EQ(waiter.holds, (std::vector<bool>{true, false})) << view;
    EXPECT_EQ(
        waiter.layer_while_held,
        view ? std::string(51, ' ') + "Held: any key resumes" + std::string(8, ' ') : blank_row);
    EXPECT_EQ(LayerRow(*host.ViewLayer(), TeachingView::kHeldRow), blank_row) << view;
    EXPECT_EQ(host.RowText(TeachingView::kHeldRow), blank_row) << view;
  }
}

TEST(GlyphEditor, ShowsTheOutputsAfterEveryChangeUntilEnter) {
  MemoryHost host;
  host.EnableViewLayer();
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay none;
  f.trainer.TrainNetwork(none);
  TeachingView view(*host.ViewLayer(), host);
  GlyphEditor editor(f.state, Blank());
  // The 7 loads a glyph, Right moves to column 2, Space toggles the pixel there and Enter leaves.
  // Four of the five keys are read, so one is left for the check after the run.
  host.PushKey(Char('7'));
  host.PushKey(Key::Named(NamedKey::kRight));
  host.PushKey(Char(' '));
  host.PushKey(Char('\r'));
  host.PushKey(Char('1'));  // after Enter: not read
  RunGlyphEditor(host, f.events, editor, view);
  EXPECT_EQ(host.KeysLeft(), 1U);
  EXPECT_EQ(editor.CursorColumn(), 2);
  const CellGrid& layer = *host.ViewLayer();
  EXPECT_EQ(LayerRow(layer, 14).substr(0, 10), "Your glyph");
  EXPECT_EQ(LayerRow(layer, 24).substr(0, 17), "Enter or Esc ends");
  EXPECT_EQ(layer.CellAt(15, 1).code, 16) << "the cursor's row";
  // The cursor's pixel column 2 begins at layer column 3 + 2 * 1 = 5, and row 20 lies just below
  // the five pixel rows 15 to 19.
  EXPECT_EQ(layer.CellAt(20, 5).code, 30) << "the cursor's column";
  const NetworkOutputs outputs = editor.Outputs();
  for (int j = 1; j <= 10; ++j) {
    // The expected text is made from the final outputs in the four-place field, so a view that had
    // not been redrawn after the last change would show older numbers here.
    const FieldText text =
        FormatField(outputs[static_cast<std::size_t>(j - 1)], ValueKind::kSingle, kFourPlaceField);
    EXPECT_EQ(LayerRow(layer, j).substr(73, text.Size()), text.View()) << j;
  }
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

// The editor ends by its own keys, by a break or by a stop from outside; a
// pause key means nothing to it, and a stop outweighs a break beside it.
TEST(GlyphEditor, EndsByItsKeysABreakOrAStop) {
  testing::TrainerFixture f(0);
  f.Prepare();
  const Key wake{};
  const struct {
    const char* name;
    void (*post)(KeyEvents&);
    std::vector<Key> keys;
    EditorEnd end;
  } cases[] = {
      {"Enter", [](KeyEvents&) {}, {Char(' '), Char('\r')}, EditorEnd::kLeft},
      {"the keyboard's end", [](KeyEvents&) {}, {}, EditorEnd::kLeft},
      {"a break", [](KeyEvents& e) { e.PostBreak(); }, {wake, Char('\r')}, EditorEnd::kBreak},
      {"a pause key", [](KeyEvents& e) { e.PostPauseKey(); }, {wake, Char('\r')}, EditorEnd::kLeft},
      {"a hang-up", [](KeyEvents& e) { e.PostStop(kHangUp); }, {wake}, EditorEnd::kStopped},
      {"a hang-up and a break",
       [](KeyEvents& e) {
         e.PostBreak();
         e.PostStop(kHangUp);
       },
       {wake},
       EditorEnd::kStopped},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.EnableViewLayer();
    KeyEvents events;
    TeachingView view(*host.ViewLayer(), host);
    GlyphEditor editor(f.state, Blank());
    for (const Key& key : c.keys) host.PushKey(key);
    bool posted = false;
    host.SetReadKeyHook([&](MemoryHost&) {
      if (!std::exchange(posted, true)) c.post(events);
    });
    EXPECT_EQ(RunGlyphEditor(host, events, editor, view), c.end) << c.name;
  }
}

// A break in the editor after a normal end ends the program as a break does
// (status 130), its screen left as Enter leaves it: no "*Break*", no key wait.
TEST(GlyphEditor, ABreakEndsTheProgramAsABreakWithTheScreenKept) {
  const auto run = [](bool by_break) {
    auto host = std::make_unique<MemoryHost>();
    host->EnableViewLayer();
    KeyEvents events;
    testing::NoWait waiter;
    host->PushKey(by_break ? Key{} : Char('\r'));
    host->PushText("xyz");  // a key wait would take one
    host->SetReadKeyHook([&, posted = false](MemoryHost&) mutable {
      if (by_break && !std::exchange(posted, true)) events.PostBreak();
    });
    RunOptions options;
    options.seed = 0;
    options.view = true;
    const int status = RunProgram(*host, events, waiter, nullptr, options);
    return std::make_pair(status, std::move(host));
  };
  const auto [left_status, left] = run(false);
  const auto [broken_status, broken] = run(true);
  EXPECT_EQ(left_status, kExitNormal);
  EXPECT_EQ(broken_status, kExitInterrupted);
  EXPECT_EQ(broken->KeysLeft(), 3U);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(broken->RowText(row), left->RowText(row)) << row;
  }
}

}  // namespace
}  // namespace digipat
