// MemoryHost: a console held in memory, for tests.
#include "memory_host.hpp"

#include <algorithm>
#include <cassert>

namespace digipat {

// The start position is kept apart from cursor_: PlaceCursor moves only cursor_, so StartCursor()
// still answers where the console began.
MemoryHost::MemoryHost(TextSize size, CellPosition start_cursor)
    : grid_(size), start_cursor_(start_cursor), cursor_(start_cursor) {}

bool MemoryHost::Inside(const TextRect& rect) const {
  return grid_.Contains(rect.top, rect.left) && grid_.Contains(rect.bottom, rect.right);
}

// The count is raised here and not in SetCell, so a test that sets up its screen through SetCell
// leaves CellWrites() at 0.
void MemoryHost::WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  ++cell_writes_;
  SetCell(row, column, code, attribute);
}

void MemoryHost::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                          std::uint8_t attribute) {
  // An empty run still counts as a call. It must return before the assert, whose last column would
  // otherwise be column - 1.
  ++run_writes_;
  if (codes.empty()) return;
  // The last column is inclusive: 3 codes from column 5 end at 5 + 3 - 1 = 7.
  assert(Inside(TextRect{row, column, row, column + static_cast<int>(codes.size()) - 1}));
  grid_.WriteRun(row, column, codes, attribute);
}

void MemoryHost::SetCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  assert(Inside(TextRect{row, column, row, column}));
  grid_.WriteCell(row, column, Cell{code, attribute});
}

void MemoryHost::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  assert(Inside(TextRect{top, 1, bottom, grid_.Size().columns}));
  grid_.ScrollUp(top, bottom, attribute);
}

void MemoryHost::BlankRect(const TextRect& rect, std::uint8_t attribute) {
  ++blank_rects_;
  // An empty rectangle passes wherever it lies; any other must have both corners in the grid.
  assert(rect.Empty() || Inside(rect));
  grid_.BlankRect(rect, attribute);
}

void MemoryHost::PlaceCursor(int row, int column) { cursor_ = CellPosition{row, column}; }

// A mark at the front hides the keys behind it until ReadKey skips it or DiscardTypeAhead removes
// it.
bool MemoryHost::KeyWaiting() { return !keys_.empty() && !keys_.front().discard_mark; }

Key MemoryHost::ReadKey() {
  // The hook runs before the queue is looked at, so a key it pushes can be the one this call
  // returns.
  if (read_key_hook_) read_key_hook_(*this);
  while (!keys_.empty() && keys_.front().discard_mark) keys_.pop_front();
  if (keys_.empty()) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
  const Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void MemoryHost::DiscardTypeAhead() {
  ++discard_count_;
  // With the script a, b, mark, c this drops a, b and the mark, and c is the next key.
  while (!keys_.empty()) {
    const bool mark = keys_.front().discard_mark;
    keys_.pop_front();
    if (mark) break;
  }
}

std::size_t MemoryHost::KeysLeft() const {
  return static_cast<std::size_t>(std::count_if(
      keys_.begin(), keys_.end(), [](const ScriptEntry& e) { return !e.discard_mark; }));
}

void MemoryHost::PushText(std::string_view text) {
  for (char c : text) PushKey(Key::Character(static_cast<std::uint8_t>(c)));
}

void MemoryHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  // Bytes captured before the failure stay in stdout_bytes_; later ones are dropped.
  if (stdout_state_.failed) return;
  stdout_bytes_.insert(stdout_bytes_.end(), bytes.begin(), bytes.end());
}

std::string MemoryHost::RowText(int row) const {
  std::string text;
  for (const Cell cell : grid_.Row(row)) text.push_back(static_cast<char>(cell.code));
  return text;
}

}  // namespace digipat
