// MemoryHost: a console held in memory, for tests.
#include "memory_host.hpp"

#include <algorithm>
#include <cassert>

#include "console/control_codes.hpp"

namespace digipat {

MemoryHost::MemoryHost(TextSize size, CellPosition start_cursor)
    : size_(size),
      start_cursor_(start_cursor),
      cursor_(start_cursor),
      codes_(static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows), kBlank),
      attributes_(codes_.size(), kNormalAttribute) {}

std::size_t MemoryHost::Index(int row, int column) const {
  assert(row >= 1 && row <= size_.rows && column >= 1 && column <= size_.columns);
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(size_.columns) +
         static_cast<std::size_t>(column - 1);
}

void MemoryHost::WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  ++cell_writes_;
  SetCell(row, column, code, attribute);
}

void MemoryHost::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                          std::uint8_t attribute) {
  ++run_writes_;
  for (std::uint8_t code : codes) SetCell(row, column++, code, attribute);
}

void MemoryHost::SetCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const std::size_t index = Index(row, column);
  codes_[index] = code;
  attributes_[index] = attribute;
}

void MemoryHost::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  for (int row = top; row < bottom; ++row) {
    std::copy_n(codes_.begin() + static_cast<std::ptrdiff_t>(Index(row + 1, 1)), size_.columns,
                codes_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1)));
    std::copy_n(attributes_.begin() + static_cast<std::ptrdiff_t>(Index(row + 1, 1)), size_.columns,
                attributes_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1)));
  }
  BlankCells(bottom, 1, bottom, size_.columns, attribute);
}

void MemoryHost::BlankRect(int top, int left, int bottom, int right, std::uint8_t attribute) {
  ++blank_rects_;
  BlankCells(top, left, bottom, right, attribute);
}

void MemoryHost::BlankCells(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) SetCell(row, column, kBlank, attribute);
  }
}

void MemoryHost::PlaceCursor(int row, int column) { cursor_ = CellPosition{row, column}; }

bool MemoryHost::KeyWaiting() { return !keys_.empty() && !keys_.front().discard_mark; }

Key MemoryHost::ReadKey() {
  if (read_key_hook_) read_key_hook_(*this);
  while (!keys_.empty() && keys_.front().discard_mark) keys_.pop_front();
  if (keys_.empty()) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
  const Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void MemoryHost::DiscardTypeAhead() {
  ++discard_count_;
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
  if (stdout_state_.failed) return;
  stdout_bytes_.insert(stdout_bytes_.end(), bytes.begin(), bytes.end());
}

std::uint8_t MemoryHost::CharAt(int row, int column) const { return codes_[Index(row, column)]; }

std::uint8_t MemoryHost::AttributeAt(int row, int column) const {
  return attributes_[Index(row, column)];
}

std::string MemoryHost::RowText(int row) const {
  const auto begin = codes_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1));
  return {begin, begin + size_.columns};
}

}  // namespace digipat
