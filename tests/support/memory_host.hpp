// MemoryHost: a console held in memory, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_grid.hpp"
#include "console/console_host.hpp"

namespace digipat {

// A console held in memory, for tests: a cell grid, the visible cursor, a bell
// counter, a scripted key queue and captured streams. Cells start as blanks
// with the normal attribute.
class MemoryHost : public ConsoleHost {
 public:
  explicit MemoryHost(TextSize size = TextSize{}, CellPosition start_cursor = CellPosition{});

  TextSize StartSize() const override { return grid_.Size(); }
  CellPosition StartCursor() const override { return start_cursor_; }

  void WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) override;
  void WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void BlankRect(const TextRect& rect, std::uint8_t attribute) override;
  void PlaceCursor(int row, int column) override;
  void SetCursorShape(CursorShape shape) override { shape_ = shape; }
  void Bell() override { ++bell_count_; }

  // Keys come from the script; once it is used up ReadKey answers
  // Kind::kEndOfInput, so a test never waits. DiscardTypeAhead drops the keys
  // up to the first discard mark (all of them when there is none).
  bool KeyWaiting() override;
  Key ReadKey() override;
  void DiscardTypeAhead() override;

  bool HasConsole() const override { return has_console_; }
  bool StdinIsConsole() const override { return stdin_is_console_; }
  bool StdoutIsConsole() const override { return stdout_is_console_; }
  bool TypedLineShown() const override { return typed_line_shown_; }

  void WriteStdout(std::span<const std::uint8_t> bytes) override;
  StdoutState Stdout() const override { return stdout_state_; }
  void WriteStderr(std::string_view text) override { stderr_text_.append(text); }
  void Flush() override { ++flush_count_; }
  CellGrid* ViewLayer() override { return view_layer_ ? &*view_layer_ : nullptr; }
  void ViewChanged() override { ++view_changes_; }
  // A layer for the program's view, of the screen's size.
  void EnableViewLayer() { view_layer_.emplace(grid_.Size()); }
  int ViewChanges() const { return view_changes_; }

  // Script.
  void PushKey(Key key) { keys_.push_back(ScriptEntry{key}); }
  // One character key per byte of the text.
  void PushText(std::string_view text);
  // Keys pushed after this mark count as typed after the next discard.
  void PushDiscardMark() { keys_.push_back(ScriptEntry{Key{}, true}); }
  std::size_t KeysLeft() const;
  // Runs before every ReadKey takes its key (a test can look at the screen or
  // post key events at that moment).
  void SetReadKeyHook(std::function<void(MemoryHost&)> hook) { read_key_hook_ = std::move(hook); }

  void SetHasConsole(bool on) { has_console_ = on; }
  void SetStdinIsConsole(bool on) { stdin_is_console_ = on; }
  void SetStdoutIsConsole(bool on) { stdout_is_console_ = on; }
  // Standard input is a terminal that echoes onto standard output.
  void SetTypedLineShown(bool on) { typed_line_shown_ = on; }

  // Inspection. Rows and columns are counted from 1.
  const CellGrid& Grid() const { return grid_; }
  std::uint8_t CharAt(int row, int column) const { return grid_.CellAt(row, column).code; }
  std::uint8_t AttributeAt(int row, int column) const {
    return grid_.CellAt(row, column).attribute;
  }
  // The codes of a whole row, one char per cell.
  std::string RowText(int row) const;
  CellPosition CursorPlace() const { return cursor_; }
  CursorShape Shape() const { return shape_; }
  int BellCount() const { return bell_count_; }
  int FlushCount() const { return flush_count_; }
  int DiscardCount() const { return discard_count_; }
  int CellWrites() const { return cell_writes_; }
  int RunWrites() const { return run_writes_; }
  int BlankRects() const { return blank_rects_; }
  const std::vector<std::uint8_t>& StdoutBytes() const { return stdout_bytes_; }
  std::string StdoutText() const { return {stdout_bytes_.begin(), stdout_bytes_.end()}; }
  // From now on standard output takes nothing and reports `state`.
  void FailStdout(StdoutState state) { stdout_state_ = state; }
  const std::string& StderrText() const { return stderr_text_; }

  // Fills a cell directly (to set up a screen as it stood before the run).
  void SetCell(int row, int column, std::uint8_t code, std::uint8_t attribute = kNormalAttribute);

 private:
  struct ScriptEntry {
    Key key;
    bool discard_mark = false;
  };

  // Unlike a terminal, the test double takes nothing outside its grid: such a
  // write is a fault of the caller, and asserted.
  bool Inside(const TextRect& rect) const;

  CellGrid grid_;
  CellPosition start_cursor_;
  CellPosition cursor_;
  CursorShape shape_ = CursorShape::kUnderline;
  std::deque<ScriptEntry> keys_;
  std::function<void(MemoryHost&)> read_key_hook_;
  bool has_console_ = true;
  std::optional<CellGrid> view_layer_;
  int view_changes_ = 0;
  bool stdin_is_console_ = true;
  bool stdout_is_console_ = true;
  bool typed_line_shown_ = false;
  std::vector<std::uint8_t> stdout_bytes_;
  StdoutState stdout_state_;
  std::string stderr_text_;
  int bell_count_ = 0;
  int flush_count_ = 0;
  int discard_count_ = 0;
  int cell_writes_ = 0;
  int run_writes_ = 0;
  int blank_rects_ = 0;
};

}  // namespace digipat
