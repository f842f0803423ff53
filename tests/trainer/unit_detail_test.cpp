// UnitDetail of seed 0's first presentation against an independent computation, and its JSON text.
#include "trainer/unit_detail.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "trainer/unit_detail_text.hpp"
#include "trainer_fixture.hpp"
// The reference steps are computed with MPFR, which is not built for WebAssembly.
#if !defined(__EMSCRIPTEN__)
#include <gmp.h>
#include <mpfr.h>

#include "reference_data.hpp"
#include "runtime/bit_cast.hpp"
#endif

namespace digipat {
namespace {

#if !defined(__EMSCRIPTEN__)
// One trainer statement as MPFR computes it: each operation rounded to a
// 64-bit significand, the result then rounded to 24 bits.
class Reference {
 public:
  // The argument list of mpfr_inits2 and mpfr_clears has no count and ends at a null mpfr_ptr, so
  // the cast is needed: it passes the terminator with the pointer type the functions read.
  Reference() { mpfr_inits2(64, a_, b_, c_, static_cast<mpfr_ptr>(nullptr)); }
  ~Reference() { mpfr_clears(a_, b_, c_, static_cast<mpfr_ptr>(nullptr)); }
  // A copy would share the limbs of the three numbers, and the second destructor would clear them
  // again.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  // a * b + c: the product is exact, the sum rounded once, then stored.
  float MultiplyAdd(float a, float b, float c) {
    Set(a, b, c);
    // Two 24-bit significands multiply to at most 48 bits, which fit in 64, so the fused operation
    // gives the same sum as a separate product and addition at this precision.
    mpfr_fma(a_, a_, b_, c_, MPFR_RNDN);
    return mpfr_get_flt(a_, MPFR_RNDN);
  }
  // 1 / (exp(sum * -1) + 1).
  float Logistic(float sum) {
    // Changing the sign is exact, so the first rounding is that of the exponential. A sum of 0
    // gives exp 1, then 2, then 1 / 2 = 0.5.
    mpfr_set_flt(a_, -sum, MPFR_RNDN);
    mpfr_exp(a_, a_, MPFR_RNDN);
    mpfr_add_ui(a_, a_, 1, MPFR_RNDN);
    mpfr_ui_div(a_, 1, a_, MPFR_RNDN);
    return mpfr_get_flt(a_, MPFR_RNDN);
  }
  // (1 - out) * out * factor, the factor a Single or target - out.
  float ErrorTerm(float out, float factor) { return ErrorTermOf(out, factor, false); }
  // The target is handed over as it is and the difference taken in 64 bits. A caller's own target
  // - out would already be rounded to a Single.
  float TargetErrorTerm(float out, float target) { return ErrorTermOf(out, target, true); }

 private:
  void Set(float a, float b, float c) {
    mpfr_set_flt(a_, a, MPFR_RNDN);
    mpfr_set_flt(b_, b, MPFR_RNDN);
    mpfr_set_flt(c_, c, MPFR_RNDN);
  }
  float ErrorTermOf(float out, float factor, bool minus_out) {
    // The output goes in twice: a_ turns into 1 - out and then the running product, while b_ keeps
    // the plain output for the steps after it.
    Set(out, out, factor);
    mpfr_ui_sub(a_, 1, a_, MPFR_RNDN);
    mpfr_mul(a_, a_, b_, MPFR_RNDN);
    // Has to come before the last product, which reads c_ as the finished factor.
    if (minus_out) mpfr_sub(c_, c_, b_, MPFR_RNDN);
    mpfr_mul(a_, a_, c_, MPFR_RNDN);
    return mpfr_get_flt(a_, MPFR_RNDN);
  }

  mpfr_t a_;
  mpfr_t b_;
  mpfr_t c_;
};

// The reference file's weights before the first pass, in place of the snapshot's.
void SetReferenceStartWeights(PresentationSnapshot& snapshot) {
  int count = 0;
  for (const auto& [key, bits] : testing::SeedZeroWeightBits()) {
    const auto& [tag, array, i, j] = key;
    // The file's other tags hold weights of other moments; only the start values belong before
    // pass 1.
    if (tag != "start") continue;
    const auto value = BitCast<Single>(bits);
    (array == "InputWeights" ? snapshot.input_weights(i, j) : snapshot.output_weights(i, j)) =
        value;
    ++count;
  }
  // A lower count would leave some weights from the fixture's own filling, and the reference would
  // no longer be independent of it.
  EXPECT_EQ(count, kWeightCount);
}

// The reference file's OutputOut(j) of pass 1, glyph 1.
Single ReferenceFirstOutput(int j) {
  std::istringstream in(testing::ReferenceDataLines("seed0-activations.txt").at(0));
  int pass = 0;
  int character = 0;
  in >> pass >> character >> std::hex;
  std::uint32_t bits = 0;
  // Reads j words and keeps the last, so j = 1 stops at the first output. The hex base is set only
  // after pass and glyph, which are read as decimal, and it stays on for every word.
  for (int k = 1; k <= j; ++k) in >> bits;
  return BitCast<Single>(bits);
}

// Everything of pass 1, glyph 1 of seed 0 that the two details read, step by
// step with MPFR from the reference's start weights.
struct ReferencePresentation {
  // Follows a presentation in order: hidden layer forward, output layer forward with its error
  // terms, errors back to the hidden units, then the input weights. New weights go to `after`
  // alone, so every step reads the weights from before the presentation.
  ReferencePresentation(const NetworkWeights& w, const PresentationSnapshot& s) {
    Reference r;
    for (int j = 1; j <= kHiddenCount; ++j) {
      Single sum = 0;
      for (int m = 1; m <= kInputCount; ++m) {
        // The sum returns to a Single after every input, so each partial sum carries its own
        // rounding and can be compared step by step.
        sum = r.MultiplyAdd(s.inputs[m - 1], w.Input(m, j), sum);
        hidden_sums[j - 1][m - 1] = sum;
      }
      // The last hidden unit is the bias: its output is 1 whatever its sum.
      hidden_out[j - 1] = j == kHiddenCount ? 1.0F : r.Logistic(sum);
    }
    for (int j = 1; j <= kOutputCount; ++j) {
      Single sum = 0;
      for (int m = 1; m <= kHiddenCount; ++m) {
        sum = r.MultiplyAdd(hidden_out[m - 1], w.Output(m, j), sum);
        output_sums[j - 1][m - 1] = sum;
      }
      output_out[j - 1] = r.Logistic(sum);
      output_delta[j - 1] = r.TargetErrorTerm(output_out[j - 1], s.targets[j - 1]);
    }
    for (int i = 1; i <= kHiddenCount; ++i) {
      for (int j = 1; j <= kOutputCount; ++j) {
        // Uses w, not `after`: the back sum needs the output weight from before the update in the
        // next line.
        back_sum[i - 1] = r.MultiplyAdd(output_delta[j - 1], w.Output(i, j), back_sum[i - 1]);
        after.Output(i, j) = r.MultiplyAdd(output_delta[j - 1], hidden_out[i - 1], w.Output(i, j));
      }
      // For the bias unit 1 - out is 0, so its error term is 0 and its input weights come out of
      // the next loop unchanged.
      hidden_delta[i - 1] = r.ErrorTerm(hidden_out[i - 1], back_sum[i - 1]);
    }
    for (int j = 1; j <= kHiddenCount; ++j) {
      for (int i = 1; i <= kInputCount; ++i) {
        after.Input(i, j) = r.MultiplyAdd(hidden_delta[j - 1], s.inputs[i - 1], w.Input(i, j));
      }
    }
  }

  // The first index is the unit and the second the step, both from 0, while the weights count from
  // 1. The zero initializers matter for back_sum, which is added to without being set first.
  Single hidden_sums[kHiddenCount][kInputCount]{};
  Single hidden_out[kHiddenCount]{};
  Single output_sums[kOutputCount][kHiddenCount]{};
  Single output_out[kOutputCount]{};
  Single output_delta[kOutputCount]{};
  Single back_sum[kHiddenCount]{};
  Single hidden_delta[kHiddenCount]{};
  NetworkWeights after;
};

// Comparing bits is stricter than comparing floats: 0 and -0 differ, and a NaN equals itself.
std::uint32_t Bits(Single value) { return BitCast<std::uint32_t>(value); }

// Holds seed 0's state as it stands before any training, with a snapshot whose weights are
// replaced by the reference's. Both the replay and the MPFR computation start from that snapshot,
// so a difference lies in the arithmetic.
class FirstPresentationDetail : public ::testing::Test {
 protected:
  FirstPresentationDetail() {
    f_.Prepare();
    // No training loop has run to set the counters, so they are set by hand, and before the
    // snapshot, from which the detail gets its pass and glyph.
    f_.state.PassNumber = 1;
    f_.state.CharacterNumber = 1;
    TakeSnapshot(f_.state, snapshot_);
    // The weights from the reference file, not from the program's own filling.
    SetReferenceStartWeights(snapshot_);
  }

  testing::TrainerFixture f_;
  PresentationSnapshot snapshot_;
};

TEST_F(FirstPresentationDetail, OutputUnitIsTheIndependentComputation) {
  const ReferencePresentation expected(WeightsOf(snapshot_), snapshot_);
  const std::optional<UnitDetail> detail =
      DetailOf(snapshot_, ReplayPresentation(snapshot_), UnitLayer::kOutput, 1);
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->pass, 1);
  EXPECT_EQ(detail->character, 1);
  for (int m = 1; m <= kHiddenCount; ++m) {
    const SumStep& step = detail->steps[m - 1];
    EXPECT_EQ(Bits(step.weight), Bits(snapshot_.output_weights.Get(m, 1))) << m;
    EXPECT_EQ(Bits(step.input), Bits(expected.hidden_out[m - 1])) << m;
    EXPECT_EQ(Bits(step.sum), Bits(expected.output_sums[0][m - 1])) << m;
    EXPECT_EQ(Bits(step.weight_after), Bits(expected.after.Output(m, 1))) << m;
  }
  EXPECT_EQ(detail->steps[kHiddenCount - 1].input, 1.0F);  // the bias unit
  EXPECT_EQ(Bits(detail->out), Bits(expected.output_out[0]));
  // A second source beside MPFR: the recorded activation, not one computed here.
  EXPECT_EQ(Bits(detail->out), Bits(ReferenceFirstOutput(1)));  // .9157 on the first screen
  EXPECT_EQ(Bits(detail->delta), Bits(expected.output_delta[0]));
  // For an output unit the factor field holds the target; for a hidden unit it holds the back sum.
  EXPECT_EQ(detail->factor, 1.0F);  // glyph 1's target
  // With the target 1 and an output of .9157 the term is .0843 * .9157 * .0843, about .0065.
  EXPECT_GT(detail->delta, 0.0F);
}

TEST_F(FirstPresentationDetail, HiddenUnitIsTheIndependentComputation) {
  const ReferencePresentation expected(WeightsOf(snapshot_), snapshot_);
  // The first, one in between and the last hidden unit that has a detail; 21 is the bias unit.
  for (int j : {1, 7, 20}) {
    const std::optional<UnitDetail> detail =
        DetailOf(snapshot_, ReplayPresentation(snapshot_), UnitLayer::kHidden, j);
    ASSERT_TRUE(detail.has_value()) << j;
    for (int m = 1; m <= kInputCount; ++m) {
      const SumStep& step = detail->steps[m - 1];
      EXPECT_EQ(Bits(step.weight), Bits(snapshot_.input_weights.Get(m, j))) << j << " " << m;
      EXPECT_EQ(step.input, snapshot_.inputs[m - 1]) << j << " " << m;
      EXPECT_EQ(Bits(step.sum), Bits(expected.hidden_sums[j - 1][m - 1])) << j << " " << m;
      EXPECT_EQ(Bits(step.weight_after), Bits(expected.after.Input(m, j))) << j << " " << m;
      // A pixel that is off leaves its weight as it was.
      if (step.input == 0) {
        // The error term times 0 adds nothing, so the weight must match to the bit.
        EXPECT_EQ(Bits(step.weight_after), Bits(step.weight)) << j << " " << m;
      }
    }
    EXPECT_EQ(Bits(detail->out), Bits(expected.hidden_out[j - 1])) << j;
    EXPECT_EQ(Bits(detail->factor), Bits(expected.back_sum[j - 1])) << j;
    EXPECT_EQ(Bits(detail->delta), Bits(expected.hidden_delta[j - 1])) << j;
    // With an error term of 0 no weight would move, and the checks of weight_after would prove
    // little.
    EXPECT_NE(detail->delta, 0.0F) << j;
  }
}
#else
// Keeps the suite's name in the WebAssembly run, where it reports a skip in place of the two
// comparisons.
TEST(FirstPresentationDetail, IsTheIndependentComputation) {
  GTEST_SKIP() << "MPFR, the independent reference of the detail, is not built for WebAssembly";
}
#endif

TEST(UnitDetail, OnlyUnitsWithADetailHaveOne) {
  const struct {
    UnitLayer layer;
    int unit;
    bool has;
  } cases[] = {
      {UnitLayer::kHidden, 0, false},  {UnitLayer::kHidden, 1, true},
      {UnitLayer::kHidden, 20, true},  {UnitLayer::kHidden, 21, false},  // the bias unit
      {UnitLayer::kOutput, 0, false},  {UnitLayer::kOutput, 1, true},
      {UnitLayer::kOutput, 10, true},  {UnitLayer::kOutput, 11, false},
      {UnitLayer::kOutput, -1, false},
  };
  // A default snapshot will do, since only the presence of a detail is checked, not its values.
  const PresentationSnapshot snapshot;
  const PresentationReplay replay = ReplayPresentation(snapshot);
  for (const auto& c : cases) {
    const bool hidden = c.layer == UnitLayer::kHidden;
    EXPECT_EQ(HasDetail(c.layer, c.unit), c.has) << hidden << " " << c.unit;
    // HasDetail and DetailOf must agree on each unit, so a caller may ask the first before using
    // the second.
    EXPECT_EQ(DetailOf(snapshot, replay, c.layer, c.unit).has_value(), c.has)
        << hidden << " " << c.unit;
  }
}

// The texts of a small detail made by hand: the output through ".####", the
// rest in the free format without a positive sign's blank, each beside the
// shortest text.
TEST(UnitDetailJson, EveryValueAsItsDisplayTextAndItsShortestText) {
  UnitDetail detail;
  detail.layer = UnitLayer::kOutput;
  detail.unit = 10;
  detail.pass = 1000;
  detail.character = 10;
  // Index 0 is written as "from" 1 and index 20 as "from" 21. The sum fits the step: -1.25 * 0.5 =
  // -0.625.
  detail.steps[0] = {.weight = -1.25F, .input = 0.5F, .sum = -0.625F, .weight_after = 0.6603532F};
  detail.steps[20] = {.weight = 1e-9F, .input = 1, .sum = 3, .weight_after = 0};
  // The format ".####" has no place before the point, so 1 overflows it and is written with a
  // leading percent sign as %1.0000.
  detail.out = 1;
  detail.delta = 0.03125F;
  detail.factor = 1;
  const std::string text = UnitDetailJson(detail);
  const std::string expected_parts[] = {
      R"({"layer":"output","unit":10,"pass":1000,"character":10,"steps":[{"from":1,)",
      R"("weight":{"text":"-1.25","shortest":"-1.25"},"input":{"text":".5","shortest":"0.5"})",
      R"("sum":{"text":"-.625","shortest":"-0.625"})",
      R"("weightAfter":{"text":".6603532","shortest":"0.6603532"}})",
      R"({"from":21,"weight":{"text":"1E-09","shortest":"1e-09"},"input":{"text":"1","shortest":"1"})",
      R"("out":{"text":"%1.0000","shortest":"1"},"delta":{"text":".03125","shortest":"0.03125"})",
      R"("target":{"text":"1","shortest":"1"}})",
  };
  for (const std::string& part : expected_parts) {
    // Each part is looked for on its own, so their order in the text is not checked.
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin " << text;
  }
  EXPECT_EQ(text.back(), '}');
  std::size_t steps = 0;
  // Each step has one "from" key, so counting the keys counts the steps, those left at their
  // defaults included.
  for (std::size_t at = text.find("\"from\":"); at != std::string::npos;
       at = text.find("\"from\":", at + 1)) {
    ++steps;
  }
  EXPECT_EQ(steps, 21U);

  // Only the changed fields are set again. The layer decides the name of the last value: "backSum"
  // here, "target" for an output unit.
  detail.layer = UnitLayer::kHidden;
  detail.unit = 20;
  detail.out = 0.5F;
  detail.factor = -0.1F;
  const std::string hidden = UnitDetailJson(detail);
  EXPECT_NE(hidden.find(R"({"layer":"hidden","unit":20,)"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find(R"("out":{"text":".5000","shortest":"0.5"})"), std::string::npos);
  EXPECT_NE(hidden.find(R"("backSum":{"text":"-.1","shortest":"-0.1"}})"), std::string::npos);
  EXPECT_EQ(hidden.find("\"target\""), std::string::npos);
}

}  // namespace
}  // namespace digipat
