// The teaching view's cost on the terminal: each frame grows by no more than the view's changed
// cells.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cell_grid.hpp"
#include "runtime/key_events.hpp"
#include "support/memory_host.hpp"
#include "support/waiters.hpp"
#include "terminal/terminal_renderer.hpp"
#include "trainer/program.hpp"

namespace digipat {
namespace {

constexpr TextSize kGrid{80, 25};

// The most bytes one changed cell may add to a frame of the 80 x 25 grid:
// - a cursor move, ESC [ row ; column H, with at most two digits each: 8;
// - an attribute, ESC [ 0 ; 1 ; 3f ; 4b ; 5 m (bold, both colours, blink,
//   the longest of every colour mode): 14;
// - its glyph: every code of the character set is in Unicode's first plane,
//   at most 3 bytes in UTF-8.
constexpr std::size_t kMostBytesPerChangedCell = 8 + 14 + 3;

// Frames are taken at odd moments too, between the display's writes, as a
// stale frame may be: after every so many writes.
constexpr int kWritesPerExtraFrame = 37;

struct FrameExcess {
  int frame = 0;
  std::size_t plain_bytes = 0;
  std::size_t viewed_bytes = 0;
  int view_cells_changed = 0;
};

// A console in memory whose frames are rendered twice at the same moments,
// as the terminal display renders them: the program's grid alone, and with
// the view's layer shown in its blank cells. Frames are taken before a clear
// of most of the screen, at every change of the view, at every flush, and
// between writes.
class TwoFrameHost final : public MemoryHost {
 public:
  TwoFrameHost()
      : plain_(kGrid, kGrid, true),
        viewed_(kGrid, kGrid, true),
        composed_(kGrid),
        last_plain_(kGrid),
        last_composed_(kGrid) {
    EnableViewLayer();
  }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) override {
    MemoryHost::WriteCell(row, column, code, attribute);
    CountWrite();
  }
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute) override {
    MemoryHost::WriteRun(row, column, codes, attribute);
    CountWrite();
  }
  void BlankRect(const TextRect& rect, std::uint8_t attribute) override {
    if (2 * Grid().CellsInside(rect) >= kGrid.rows * kGrid.columns) TakeFrame();
    MemoryHost::BlankRect(rect, attribute);
  }
  void ViewChanged() override {
    MemoryHost::ViewChanged();
    TakeFrame();
  }
  void Flush() override {
    MemoryHost::Flush();
    TakeFrame();
  }

  int Frames() const { return frames_; }
  int FramesWithViewChanges() const { return frames_with_view_changes_; }
  // The frame that went furthest over its budget, if any did.
  const FrameExcess& Worst() const { return worst_; }
  std::ptrdiff_t WorstExcess() const { return worst_excess_; }

 private:
  void CountWrite() {
    if (++writes_ % kWritesPerExtraFrame == 0) TakeFrame();
  }

  // The cells that changed since the last frame where the view shows, or
  // showed, something other than the program's own cell.
  int ViewCellsChanged() const {
    int changed = 0;
    for (int row = 1; row <= kGrid.rows; ++row) {
      for (int column = 1; column <= kGrid.columns; ++column) {
        const Cell now = composed_.CellAt(row, column);
        const Cell before = last_composed_.CellAt(row, column);
        const bool the_views =
            now != Grid().CellAt(row, column) || before != last_plain_.CellAt(row, column);
        if (the_views && now != before) ++changed;
      }
    }
    return changed;
  }

  void TakeFrame() {
    ShowLayerInBlanks(Grid(), *ViewLayer(), composed_);
    const int changed = ViewCellsChanged();
    const std::size_t plain = plain_.Render(Grid(), CursorPlace(), Shape()).size();
    const std::size_t viewed = viewed_.Render(composed_, CursorPlace(), Shape()).size();
    const auto excess =
        static_cast<std::ptrdiff_t>(viewed) - static_cast<std::ptrdiff_t>(plain) -
        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(changed) * kMostBytesPerChangedCell);
    ++frames_;
    if (changed > 0) ++frames_with_view_changes_;
    if (excess > worst_excess_) {
      worst_excess_ = excess;
      worst_ = FrameExcess{frames_, plain, viewed, changed};
    }
    last_plain_ = Grid();
    last_composed_ = composed_;
  }

  TerminalRenderer plain_;
  TerminalRenderer viewed_;
  CellGrid composed_;
  CellGrid last_plain_;
  CellGrid last_composed_;
  int writes_ = 0;
  int frames_ = 0;
  int frames_with_view_changes_ = 0;
  std::ptrdiff_t worst_excess_ = 0;
  FrameExcess worst_;
};

// A whole run of seed 0 with the view, and the glyph editor after it.
TEST(ViewFrameBudget, EachFrameGrowsByNoMoreThanTheViewsChangedCells) {
  TwoFrameHost host;
  for (const Key key : {Key::Character('3'), Key::Named(NamedKey::kRight), Key::Character(' '),
                        Key::Named(NamedKey::kDown), Key::Named(NamedKey::kDown),
                        Key::Character(' '), Key::Named(NamedKey::kLeft), Key::Named(NamedKey::kUp),
                        Key::Character('8'), Key::Character(' '), Key::Character('\r')}) {
    host.PushKey(key);
  }
  KeyEvents events;
  testing::NoWait waiter;
  RunOptions options;
  options.seed = 0;
  options.view = true;
  ASSERT_EQ(RunProgram(host, events, waiter, nullptr, options), kExitNormal);
  EXPECT_EQ(host.KeysLeft(), 0U) << "the editor took every key";
  EXPECT_GT(host.FramesWithViewChanges(), 10'000) << "of " << host.Frames() << " frames";

  const FrameExcess& worst = host.Worst();
  EXPECT_EQ(host.WorstExcess(), 0)
      << "frame " << worst.frame << " of " << host.Frames() << ": " << worst.viewed_bytes
      << " bytes with the view, " << worst.plain_bytes << " without, " << worst.view_cells_changed
      << " cells of the view changed";
}

}  // namespace
}  // namespace digipat
