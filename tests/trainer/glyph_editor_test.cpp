// The glyph editor: its keys, the training glyphs it loads, what it shows and how it ends.
#include "trainer/glyph_editor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid_text.hpp"
#include "memory_host.hpp"
#include "print/formatted_field.hpp"
#include "trainer/forward_pass.hpp"
#include "trainer/program.hpp"
#include "trainer/recognition.hpp"
#include "trainer/teaching_view.hpp"
#include "trainer_fixture.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

using testing::LayerRow;

// Value initialisation turns every pixel off.
GlyphPixels Blank() { return GlyphPixels{}; }

// The cast keeps the code within 0 to 255 even where char is signed.
Key Char(char c) { return Key::Character(static_cast<std::uint8_t>(c)); }

// Each case feeds its keys to a fresh editor on a blank glyph, then checks the last outcome, the
// cursor and the pixels. Moves stop at the edges of the grid, 5 rows by 4 columns, and a key that
// changes nothing gives kNone.
TEST(GlyphEditor, KeysMoveToggleLoadAndLeave) {
  testing::TrainerFixture f(0);
  f.Prepare();
  using Outcome = GlyphEditor::Outcome;
  const Key up = Key::Named(NamedKey::kUp);
  const Key down = Key::Named(NamedKey::kDown);
  const Key left = Key::Named(NamedKey::kLeft);
  const Key right = Key::Named(NamedKey::kRight);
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
    GlyphEditor editor(f.state, Blank());
    Outcome outcome = Outcome::kNone;
    // Only the last key's outcome survives the loop. With four Rights the first three move the
    // cursor from column 1 to 4, and the fourth, stopped at the edge, leaves kNone.
    for (const Key key : c.keys) outcome = editor.Apply(key);
    EXPECT_EQ(outcome, c.last) << "case " << i;
    EXPECT_EQ(editor.CursorRow(), c.row) << "case " << i;
    EXPECT_EQ(editor.CursorColumn(), c.column) << "case " << i;
    GlyphPixels expected{};
    // m counts from 1 and the array from 0: row 2, column 2 is pixel (2 - 1) * 4 + 2 = 6, which is
    // element 5.
    for (const int m : c.on) expected[static_cast<std::size_t>(m - 1)] = true;
    EXPECT_EQ(editor.Pixels(), expected) << "case " << i;
  }
}

TEST(GlyphEditor, DigitKeysLoadTrainingGlyphsAndOutputsAreOneForwardPass) {
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay none;
  // Training comes first because IsRecognised is expected to hold for each glyph below, which
  // needs the trained weights.
  f.trainer.TrainNetwork(none);
  for (int c = 1; c <= 10; ++c) {
    GlyphEditor editor(f.state, Blank());
    // Glyph 10 is loaded by the key 0, since 10 % 10 is 0; glyphs 1 to 9 use their own digit.
    const char digit = static_cast<char>('0' + c % 10);
    ASSERT_EQ(editor.Apply(Char(digit)), GlyphEditor::Outcome::kChanged) << digit;
    EXPECT_EQ(editor.MatchingTarget(), c) << digit;
    // Exact equality is right here: both sides come from the same weights and the same inputs.
    EXPECT_EQ(editor.Outputs(), ForwardPass(f.state, TrainingInputs(f.state, c))) << digit;
    // The trained network recognises every training glyph; one pixel off
    // it is no training glyph any more.
    EXPECT_TRUE(IsRecognised(editor.Outputs(), c)) << digit;
    editor.Apply(Char(' '));
    // 0 stands for no match, as targets count from 1.
    EXPECT_EQ(editor.MatchingTarget(), 0) << digit;
    EXPECT_NE(editor.Outputs(), ForwardPass(f.state, TrainingInputs(f.state, c))) << digit;
  }
}

TEST(GlyphEditor, ShowsTheOutputsAfterEveryChangeUntilEnter) {
  MemoryHost host;
  // The layer must be enabled before ViewLayer() is dereferenced for the view.
  host.EnableViewLayer();
  testing::TrainerFixture f(0);
  f.Prepare();
  NoDisplay none;
  f.trainer.TrainNetwork(none);
  TeachingView view(*host.ViewLayer(), host);
  GlyphEditor editor(f.state, Blank());
  // The keys load glyph 7, move the cursor to column 2, toggle the pixel there and leave. The last
  // key stays queued, which the KeysLeft check relies on.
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
  // The cursor ends at row 1, column 2, and these two cells mark that row and that column on the
  // layer.
  EXPECT_EQ(layer.CellAt(15, 1).code, 16) << "the cursor's row";
  EXPECT_EQ(layer.CellAt(20, 5).code, 30) << "the cursor's column";
  // The editor keeps its glyph after the loop ends, so these are the outputs for the last change,
  // which the layer must still show.
  const NetworkOutputs outputs = editor.Outputs();
  for (int j = 1; j <= 10; ++j) {
    const FieldText text =
        FormatField(outputs[static_cast<std::size_t>(j - 1)], ValueKind::kSingle, kFourPlaceField);
    // Output j stands on row j from offset 73; only as many characters as the formatted field has
    // are compared.
    EXPECT_EQ(LayerRow(layer, j).substr(73, text.Size()), text.View()) << j;
  }
}

// The editor ends by its own keys, by a break or by a stop from outside; a
// pause key means nothing to it, and a stop outweighs a break beside it.
TEST(GlyphEditor, EndsByItsKeysABreakOrAStop) {
  testing::TrainerFixture f(0);
  f.Prepare();
  // An empty key gives the loop something to read, so that it comes round to the event posted
  // during that read.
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
         // Both are posted within one read, the break first, so kStopped shows precedence and not
         // order of arrival.
         e.PostBreak();
         e.PostStop(kHangUp);
       },
       {wake},
       EditorEnd::kStopped},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.EnableViewLayer();
    // Fresh events for each case keep a break or stop from reaching the next one.
    KeyEvents events;
    TeachingView view(*host.ViewLayer(), host);
    GlyphEditor editor(f.state, Blank());
    for (const Key& key : c.keys) host.PushKey(key);
    bool posted = false;
    host.SetReadKeyHook([&](MemoryHost&) {
      // The hook runs at key reads, so the event arrives while the editor is already running;
      // exchange lets it post at the first read only.
      if (!std::exchange(posted, true)) c.post(events);
    });
    EXPECT_EQ(RunGlyphEditor(host, events, editor, view), c.end) << c.name;
  }
}

// A break in the editor after a normal end ends the program as a break does
// (status 130), its screen left as Enter leaves it: no "*Break*", no key wait.
TEST(GlyphEditor, ABreakEndsTheProgramAsABreakWithTheScreenKept) {
  // Runs the whole program with the view on and ends its editor by a break or by Enter. The host
  // is returned on the heap for its screen and key queue to be examined; its hook refers to locals
  // of this lambda, so no more keys may be read from it.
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
    // With the seed given there is no prompt to take the first key, which is meant for the editor.
    options.seed = 0;
    options.view = true;
    const int status = RunProgram(*host, events, waiter, nullptr, options);
    return std::make_pair(status, std::move(host));
  };
  const auto [left_status, left] = run(false);
  const auto [broken_status, broken] = run(true);
  EXPECT_EQ(left_status, kExitNormal);
  EXPECT_EQ(broken_status, kExitInterrupted);
  // All three characters of "xyz" are left, so nothing waited for a key after the break.
  EXPECT_EQ(broken->KeysLeft(), 3U);
  for (int row = 1; row <= 25; ++row) {
    // The Enter run serves as the reference screen, so a break message on any of the 25 rows would
    // show as a difference.
    EXPECT_EQ(broken->RowText(row), left->RowText(row)) << row;
  }
}

}  // namespace
}  // namespace digipat
