// ReadStringItem: a string item of a typed line or a data line.
#include "console/string_item.hpp"

#include <algorithm>

#include "number/number_reader.hpp"

namespace digipat {
namespace {

// Cuts one string item out of a line as a view into it, without copying, and reports where the
// caller should go on reading.
constexpr char kQuote = '"';
constexpr char kItemSeparator = ',';

bool IsTrailingBlank(char c, TrailingBlanks trailing) {
  return trailing == TrailingBlanks::kSpaces ? c == ' ' : IsItemBlank(c);
}

}  // namespace

StringItem ReadStringItem(std::string_view line, std::size_t pos, TrailingBlanks trailing) {
  if (pos < line.size() && line[pos] == kQuote) {
    const std::size_t close = line.find(kQuote, pos + 1);
    if (close == std::string_view::npos) return {line.substr(pos + 1), line.size()};
    // For "a,b",c from position 0 the closing quote is at 4, so the text is a,b and end is 5, the
    // comma.
    return {line.substr(pos + 1, close - pos - 1), close + 1};
  }
  // When no comma is left, find gives npos, the largest size_t, and min turns it into the line's
  // length.
  const std::size_t end = std::min(line.find(kItemSeparator, pos), line.size());
  std::size_t last = end;
  while (last > pos && IsTrailingBlank(line[last - 1], trailing)) --last;
  return {line.substr(pos, last - pos), end};
}

}  // namespace digipat
