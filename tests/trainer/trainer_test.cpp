// Tests of the trainer: the first weights, breaks and the lines of a presentation.
#include "trainer/trainer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "line_sequence.hpp"
#include "number/fast_stores.hpp"
#include "trainer/program_lines.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

std::set<std::uint16_t> RemarkLines() {
  std::set<std::uint16_t> remarks;
  const auto table = ProgramLineTable();
  for (std::size_t n = 0; n + 1 < table.size(); ++n) {
    // A remark shares its position with the line after it.
    if (table[n].code_position == table[n + 1].code_position) remarks.insert(table[n].line_number);
  }
  return remarks;
}

// The lines of the whole training, 900 to 3700: the table's executable lines
// between them, each loop's body run as often as the loop counts.
std::vector<std::uint16_t> TrainingLines() {
  constexpr testing::ProgramLoop kLoops[] = {
      {900, 3700, 1000}, {1000, 3600, 10}, {1100, 1400, 21}, {1150, 1300, 21}, {1500, 1800, 10},
      {1550, 1700, 21},  {2110, 3000, 21}, {2600, 2850, 10}, {3100, 3500, 21}, {3200, 3400, 21},
  };
  return testing::ExpandLoops(testing::ExecutableLines(900, 3700), kLoops);
}

TEST(Trainer, FirstWeightsFromSeedZero) {
  testing::TrainerFixture f(0);
  f.trainer.FillWeights();
  EXPECT_FLOAT_EQ(f.state.InputWeights.Get(1, 1), 0.660353184F);
  EXPECT_FLOAT_EQ(f.state.InputWeights.Get(1, 2), -0.355893075F);
  EXPECT_FLOAT_EQ(f.state.OutputWeights.Get(1, 1), -0.465233028F);
  EXPECT_FLOAT_EQ(f.state.OutputWeights.Get(21, 10), -0.260744542F);
  EXPECT_EQ(f.state.I, 22.0F);
  EXPECT_EQ(f.state.J, 11.0F);
}

TEST(Trainer, BreakDuringTrainingTakesEffectAtTheNextLineStart) {
  testing::TrainerFixture f(0);
  f.Prepare();

  testing::LineRecorder recorder;
  f.hook.SetTrace(&recorder);
  // Ask for a break in the first presentation's display: it takes effect at
  // the next line start, 1800, after the neuron line has been shown.
  struct BreakInDisplay final : DisplayPoints {
    explicit BreakInDisplay(KeyEvents& e) : events(e) {}
    void ClearForPresentation() override {}
    void SaveCursorRow() override {}
    void ShowNeuronLine(const TrainerState& /*state*/) override {
      ++lines_shown;
      events.PostBreak();
    }
    void ShowPassLine(const TrainerState& /*state*/) override {}
    KeyEvents& events;
    int lines_shown = 0;
  } breaking(f.events);
  EXPECT_THROW(f.trainer.TrainNetwork(breaking), RunError);
  EXPECT_EQ(breaking.lines_shown, 1);
  EXPECT_EQ(f.hook.CurrentLine(), 1800);
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines.front(), 900);
  EXPECT_EQ(recorder.lines.back(), 1785);
}

TEST(Trainer, EveryPresentationRunsThreeThousandOneHundredAndTwoLines) {
  testing::TrainerFixture f(0);
  f.Prepare();
  testing::LineRecorder recorder;
  f.hook.SetTrace(&recorder);
  NoDisplay display;
  f.trainer.TrainNetwork(display);

  // 900 once, then per pass 1000 and per glyph 3102 lines ending with 3600,
  // then 3700 per pass.
  EXPECT_EQ(recorder.lines.size(), 1U + 1000U * (1U + 10U * 3102U + 1U));
  const auto remarks = RemarkLines();
  EXPECT_EQ(remarks.size(), 39U);
  for (std::uint16_t line : recorder.lines) {
    ASSERT_EQ(remarks.count(line), 0U) << "remark line " << line << " ran";
  }
  EXPECT_EQ(std::count(recorder.lines.begin(), recorder.lines.end(), 1480), 10'000);
  EXPECT_EQ(recorder.lines.back(), 3700);
  // Every presentation runs its lines in the table's order and as often as
  // its loops count, so a hook that names another line of the presentation
  // shows here.
  EXPECT_EQ(testing::FirstDifference(recorder.lines, TrainingLines()), "");
}

TEST(Trainer, CountersEndOneBeyondTheirLimits) {
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay display;
  f.trainer.TrainNetwork(display);
  EXPECT_EQ(f.state.PassNumber, 1001.0F);
  EXPECT_EQ(f.state.CharacterNumber, 11.0F);
  EXPECT_EQ(f.state.J, 22.0F);  // the input-weight loops ran last
  EXPECT_EQ(f.state.I, 22.0F);
  EXPECT_EQ(f.state.M, 22.0F);  // the output layer's inner loop
}

// Values that go wrong inside the first presentation fail in the statement
// that meets them, and the failing store leaves its element as it was.
TEST(Trainer, OverflowInTrainingNamesItsLine) {
  constexpr Single kLargest = std::numeric_limits<Single>::max();
  const struct {
    const char* what;
    std::function<void(TrainerState&)> set_up;
    std::uint16_t line;
    Single j;
    Single m;
  } cases[] = {
      {"a hidden sum beyond the Single range",
       [](TrainerState& s) {
         s.Patterns(1, 1) = s.Patterns(1, 2) = 1;
         s.InputWeights(1, 1) = s.InputWeights(2, 1) = kLargest;
       },
       1200, 1, 2},
      {"a hidden net input at the exponential's limit",
       [](TrainerState& s) { s.InputWeights(21, 3) = -30000; }, 1350, 3, 22},
      {"an output net input at the exponential's limit",
       [](TrainerState& s) { s.OutputWeights(21, 4) = -30000; }, 1750, 4, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TrainerFixture f(0);
    f.Prepare();
    c.set_up(f.state);
    NoDisplay display;
    std::optional<ErrorCode> error;
    try {
      f.trainer.TrainNetwork(display);
    } catch (const RunError& e) {
      error = e.Code();
    }
    EXPECT_EQ(error, kOverflow);
    EXPECT_EQ(f.hook.CurrentLine(), c.line);
    EXPECT_EQ(f.state.PassNumber, 1.0F);
    EXPECT_EQ(f.state.CharacterNumber, 1.0F);
    EXPECT_EQ(f.state.J, c.j);
    EXPECT_EQ(f.state.M, c.m);
  }
}

TEST(Trainer, AFailingStoreKeepsTheOldValue) {
  testing::TrainerFixture f(0);
  f.Prepare();
  f.state.Patterns(1, 1) = f.state.Patterns(1, 2) = 1;
  f.state.InputWeights(1, 1) = f.state.InputWeights(2, 1) = std::numeric_limits<Single>::max();
  NoDisplay display;
  EXPECT_THROW(f.trainer.TrainNetwork(display), RunError);
  EXPECT_EQ(f.state.HiddenSum.Get(1), std::numeric_limits<Single>::max());
}

// The fast stores are the common path: of the 15.1 million multiply-adds,
// 0.31 million logistics and 0.3 million error terms of a run, seed 0 hands a few at most to the
// extended formulas (none and one on x86-64). A fallback condition drawn too wide shows here long
// before it shows in a benchmark.
TEST(Trainer, AWholeTrainingTakesTheFastStores) {
  if (!DIGIPAT_FAST_STORES) GTEST_SKIP() << "no fast stores on this processor";
  constexpr std::uint64_t kFew = 100;
  testing::TrainerFixture f(0);
  f.Prepare();
  const FastStoreFallbacks before = FastStoreFallbackCounts();
  NoDisplay display;
  f.trainer.TrainNetwork(display);
  const FastStoreFallbacks after = FastStoreFallbackCounts();
  EXPECT_LE(after.multiply_add - before.multiply_add, kFew);
  EXPECT_LE(after.logistic - before.logistic, kFew);
  EXPECT_LE(after.error_term - before.error_term, kFew);
}

}  // namespace
}  // namespace digipat
