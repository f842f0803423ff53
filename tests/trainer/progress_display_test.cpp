// Tests of the progress display: the screens of seed 0 and overflowing fields.
#include "trainer/progress_display.hpp"

#include <gtest/gtest.h>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "display_reference.hpp"
#include "memory_host.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using testing::Padded;

struct DisplayFixture {
  MemoryHost host;
  Screen screen{host};
  TextOutput output{screen, host, trainer.events, nullptr};
  testing::TrainerFixture trainer{0};
  ProgressDisplay display{screen, output};

  // Shows one neuron line for unit `unit` of glyph `glyph` with the activation given.
  void ShowUnit(int unit, int glyph, Single activation) {
    // The display reads the unit, the glyph and the activation from the state, so they are set
    // there first. The target is 1 only where unit and glyph agree: ShowUnit(3, 3, ...) shows
    // target 1, ShowUnit(2, 3, ...) shows target 0.
    TrainerState& s = trainer.state;
    s.J = static_cast<Single>(unit);
    s.CharacterNumber = static_cast<Single>(glyph);
    s.OutputOut(s.J) = activation;
    s.Targets(s.CharacterNumber, s.J) = unit == glyph ? 1.0F : 0.0F;
    // The row is saved before the line is shown. Successive calls fill successive rows, which is
    // why the overflow test finds its five lines on rows 1 to 5.
    display.SaveCursorRow();
    display.ShowNeuronLine(s);
  }
};

// Runs the display through a whole training run and hands every finished
// screen to a check.
template <typename Check>
class CheckingDisplay final : public DisplayPoints {
 public:
  // The inner display is held by reference and has to outlive this wrapper. The check is copied,
  // so a lambda must capture by reference to hand results back to its test.
  CheckingDisplay(DisplayPoints& inner, Check check) : inner_(inner), check_(check) {}
  void ClearForPresentation() override { inner_.ClearForPresentation(); }
  void SaveCursorRow() override { inner_.SaveCursorRow(); }
  void ShowNeuronLine(const TrainerState& s) override { inner_.ShowNeuronLine(s); }
  void ShowPassLine(const TrainerState& s) override {
    // The pass line completes a screen, so the inner display writes it before the check reads the
    // rows.
    inner_.ShowPassLine(s);
    check_(s);
  }

 private:
  DisplayPoints& inner_;
  Check check_;
};

TEST(ProgressDisplay, FirstScreenOfSeedZero) {
  DisplayFixture f;
  f.trainer.Prepare();
  std::vector<std::string> first;
  auto snapshot = [&](const TrainerState&) {
    for (int row = 1; row <= 25; ++row) first.push_back(f.host.RowText(row));
    f.trainer.events.PostBreak();  // stop at the next line start
  };
  CheckingDisplay checking(f.display, snapshot);
  EXPECT_THROW(f.trainer.trainer.TrainNetwork(checking), RunError);

  // The word "target" starts in column 30 of every neuron row. The second digit of 10 moves the
  // activation one column right, which leaves one blank before it instead of two.
  const char* rows[] = {
      "Neuron #  1  actual = .9157  target =  1 ",
      "Neuron #  2  actual = .4924  target =  0 ",
      "Neuron #  3  actual = .5948  target =  0 ",
      "Neuron #  4  actual = .2378  target =  0 ",
      "Neuron #  5  actual = .4610  target =  0 ",
      "Neuron #  6  actual = .7062  target =  0 ",
      "Neuron #  7  actual = .0605  target =  0 ",
      "Neuron #  8  actual = .8234  target =  0 ",
      "Neuron #  9  actual = .1199  target =  0 ",
      "Neuron #  10  actual = .1191 target =  0 ",
      "",
      "Pass number  1              Character number  1 ",
  };
  // Twenty-five rows mean that the snapshot ran exactly once, so the break ended the run before a
  // second pass line. The indexing below relies on this size.
  ASSERT_EQ(first.size(), 25U);
  for (int row = 1; row <= 25; ++row) {
    // The table has 12 entries; rows 13 to 25 must be blank and are never looked up in it.
    EXPECT_EQ(first[row - 1], Padded(row <= 12 ? rows[row - 1] : "")) << "row " << row;
  }
}

TEST(ProgressDisplay, ActivationsThatRoundToOneOverflowTheField) {
  DisplayFixture f;
  f.screen.ClearScreen();
  // To four places 0.99996 is 1.0000, which needs a digit before the point that the field has no
  // place for, so a % goes in front. For neuron 10 the text starts one column later, and "target"
  // in column 30 stands where its last zero would be.
  f.ShowUnit(3, 3, 0.99996F);
  f.ShowUnit(10, 10, 1.0F);
  f.ShowUnit(1, 2, 0.5F);
  f.ShowUnit(2, 3, 0.0F);
  f.ShowUnit(4, 3, 0.99995F);  // stored just below the half
  EXPECT_EQ(f.host.RowText(1), Padded("Neuron #  3  actual = %1.0000target =  1 "));
  EXPECT_EQ(f.host.RowText(2), Padded("Neuron #  10  actual = %1.000target =  1 "));
  EXPECT_EQ(f.host.RowText(3), Padded("Neuron #  1  actual = .5000  target =  0 "));
  EXPECT_EQ(f.host.RowText(4), Padded("Neuron #  2  actual = .0000  target =  0 "));
  EXPECT_EQ(f.host.RowText(5), Padded("Neuron #  4  actual = .9999  target =  0 "));
}

// The texts of the neuron numbers and of the targets 0 and 1 are made once;
// any other value is still printed as the number it is.
TEST(ProgressDisplay, NumbersBesideTheRecurringOnesInFreeFormat) {
  // A number keeps a column for its sign: 1 shows as a blank and a 1, while -1 fills that blank.
  // Negative zero shows no sign, and 1e7, with eight digits, takes the exponent form.
  const struct {
    Single target;
    const char* row;
  } cases[] = {
      {0.0F, "Neuron #  2  actual = .5000  target =  0 "},
      {1.0F, "Neuron #  2  actual = .5000  target =  1 "},
      {-0.0F, "Neuron #  2  actual = .5000  target =  0 "},
      {0.5F, "Neuron #  2  actual = .5000  target =  .5 "},
      {2.0F, "Neuron #  2  actual = .5000  target =  2 "},
      {-1.0F, "Neuron #  2  actual = .5000  target = -1 "},
      {1e7F, "Neuron #  2  actual = .5000  target =  1E+07 "},
  };
  DisplayFixture f;
  for (const auto& c : cases) {
    f.screen.ClearScreen();
    TrainerState& s = f.trainer.state;
    s.J = 2.0F;
    s.CharacterNumber = 1.0F;
    s.OutputOut(s.J) = 0.5F;
    s.Targets(s.CharacterNumber, s.J) = c.target;
    f.display.SaveCursorRow();
    f.display.ShowNeuronLine(s);
    EXPECT_EQ(f.host.RowText(1), Padded(c.row)) << c.target;
  }
  // A neuron number that is not a whole one shows as it is and subscripts to
  // the nearest whole number, ties to even: 2.5 is unit 2.
  f.screen.ClearScreen();
  // The last case left 1e7 in this element. The row checked below expects target 0.
  f.trainer.state.Targets(1, 2) = 0.0F;
  f.trainer.state.J = 2.5F;
  f.display.SaveCursorRow();
  f.display.ShowNeuronLine(f.trainer.state);
  EXPECT_EQ(f.host.RowText(1), Padded("Neuron #  2.5  actual = .5000target =  0 "));
}

TEST(ProgressDisplay, EveryScreenOfSeedZeroMatchesTheReference) {
  DisplayFixture f;
  f.trainer.Prepare();
  const auto reference = testing::LoadDisplayReference();
  ASSERT_EQ(reference.size(), 10'000U);
  std::size_t n = 0;
  int failures = 0;
  auto check = [&](const TrainerState& s) {
    // A failed ASSERT leaves only this lambda and training goes on, but it keeps a surplus
    // presentation from reading past the end of the reference.
    ASSERT_LT(n, reference.size());
    const auto& expected = reference[n++];
    EXPECT_EQ(s.PassNumber, static_cast<Single>(expected.pass));
    EXPECT_EQ(s.CharacterNumber, static_cast<Single>(expected.glyph));
    // The shared count stops the row comparison after ten failures in the whole run, not ten on
    // each screen.
    for (int unit = 1; unit <= 10 && failures < 10; ++unit) {
      const std::string want =
          Padded(testing::NeuronRow(unit, expected.fields[unit - 1], unit == expected.glyph));
      if (f.host.RowText(unit) != want) {
        ++failures;
        ADD_FAILURE() << "presentation " << n << " row " << unit << "\n got "
                      << f.host.RowText(unit) << "\nwant " << want;
      }
    }
  };
  CheckingDisplay checking(f.display, check);
  f.trainer.trainer.TrainNetwork(checking);
  EXPECT_EQ(n, 10'000U);
  EXPECT_EQ(f.host.RowText(12), Padded("Pass number  1000           Character number  10 "));
  EXPECT_EQ(f.screen.CursorRow(), 13);
  EXPECT_EQ(f.screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace digipat
