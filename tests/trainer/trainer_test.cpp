// Tests of the trainer: the first weights, breaks and the lines of a presentation.
#include "trainer/trainer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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
}

}  // namespace
}  // namespace digipat
