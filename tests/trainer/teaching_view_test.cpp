// The teaching view: bar and curve levels, cells beside the display, the score, the held line.
#include "trainer/teaching_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "grid_text.hpp"
#include "memory_host.hpp"
#include "trainer/observed_display.hpp"
#include "trainer/program.hpp"
#include "trainer/progress_display.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using testing::LayerRow;
using testing::Presented;

TEST(TeachingView, BarAndCurveLevels) {
  const struct {
    float output;
    int halves;
  } bars[] = {
      {0.0F, 0},  {1.0F / 64 - 1e-6F, 0}, {1.0F / 64, 1}, {0.5F, 16}, {0.99F, 32}, {1.0F, 32},
      {-1.0F, 0}, {std::nanf(""), 0}};
  for (const auto& c : bars) EXPECT_EQ(TeachingView::BarLength(c.output), c.halves) << c.output;
  const struct {
    float error;
    int level;
  } curve[] = {{0.0F, 0},  {0.001F, 0}, {0.0011F, 1}, {0.01F, 4}, {0.011F, 5},
               {1.0F, 12}, {20.0F, 18}, {56.3F, 20},  {1e6F, 20}};
  for (const auto& c : curve) EXPECT_EQ(TeachingView::CurveLevel(c.error), c.level) << c.error;
}

// The view leaves the display's columns of rows 1 to 12 alone, and rows 13
// and 25 (where the cursor waits, and the key line) wholly.
void ExpectDisplayColumnsAndFreeRowsBlank(const CellGrid& layer) {
  for (int row = 1; row <= 12; ++row) {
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
    EXPECT_EQ(waiter.layer_while_held,
              view ? std::string(51, ' ') + "Held: . step, any key resumes" : blank_row);
    EXPECT_EQ(LayerRow(*host.ViewLayer(), TeachingView::kHeldRow), blank_row) << view;
    EXPECT_EQ(host.RowText(TeachingView::kHeldRow), blank_row) << view;
  }
}

// Under the view, while a run is held, the step key shows one presentation
// more and holds the run again; any other key ends the hold, which the waiter
// hears of once. After the last presentation nothing follows to step to: the
// held line names no step and the step key ends the hold like any key.
TEST(TeachingView, TheStepKeyShowsOnePresentationAndHoldsAgain) {
  constexpr int kLast = kPassCount * kGlyphCount;
  const std::string step_line = std::string(51, ' ') + "Held: . step, any key resumes";
  const std::string plain_line =
      std::string(51, ' ') + "Held: any key resumes" + std::string(8, ' ');
  struct PauseAt final : PresentationObserver {
    PauseAt(KeyEvents& e, int n) : events(e), at(n) {}
    void OnPresentation(const PresentationRecord& /*record*/) override {
      if (++count == at) events.PostPauseKey();
    }
    KeyEvents& events;
    int at;
    int count = 0;
  };
  // Each wait types the next key: '.' is the step key while steps are on.
  struct Typist final : EventWaiter {
    Typist(MemoryHost& h, KeyEvents& e, const PauseAt& p, std::string k)
        : host(h), events(e), pauser(p), keys(std::move(k)) {}
    void WaitForKeyEvent() override {
      shown.push_back(pauser.count);
      held_lines.push_back(LayerRow(*host.ViewLayer(), TeachingView::kHeldRow));
      const char key = next < keys.size() ? keys[next++] : 'r';
      if (!(key == '.' && events.StepsOn() && events.PostStepKey())) events.PostOrdinaryKey();
    }
    void OnHold(bool held) override { holds.push_back(held); }
    MemoryHost& host;
    KeyEvents& events;
    const PauseAt& pauser;
    std::string keys;
    std::size_t next = 0;
    std::vector<int> shown;  // the presentations shown at each wait
    std::vector<std::string> held_lines;
    std::vector<bool> holds;
  };
  const struct {
    int pause_at;
    std::string keys;
    std::vector<int> shown;
    std::vector<bool> steps_named;  // at each wait
  } cases[] = {
      {5, "..r", {5, 6, 7}, {true, true, true}},
      {5, ".x.", {5, 6}, {true, true}},
      {kLast - 1, "...", {kLast - 1, kLast}, {true, false}},
      {kLast, ".", {kLast}, {false}},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.EnableViewLayer();
    KeyEvents events;
    PauseAt pauser(events, c.pause_at);
    Typist typist(host, events, pauser, c.keys);
    host.PushText("0\r");
    RunOptions options;
    options.view = true;
    options.observer = &pauser;
    EXPECT_EQ(RunProgram(host, events, typist, nullptr, options), kExitNormal) << c.keys;
    EXPECT_EQ(typist.shown, c.shown) << c.pause_at << c.keys;
    EXPECT_EQ(typist.holds, (std::vector<bool>{true, false})) << c.pause_at << c.keys;
    std::vector<std::string> held_lines;
    for (const bool named : c.steps_named) held_lines.push_back(named ? step_line : plain_line);
    EXPECT_EQ(typist.held_lines, held_lines) << c.pause_at << c.keys;
    EXPECT_EQ(LayerRow(*host.ViewLayer(), TeachingView::kHeldRow), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace digipat
