// ReadStringItem: a string item of a typed line or a data line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace digipat {

// The blanks an unquoted string item loses at its end. A data line's item
// loses its trailing spaces only, a typed line's item every item blank
// (space, tab and line feed): a tab before the comma stays in a data item.
enum class TrailingBlanks : std::uint8_t { kSpaces, kItemBlanks };

struct StringItem {
  std::string_view text;  // the item's value, a part of the line
  std::size_t end = 0;    // the position after the item, before any blanks after it
};

// The string item at `pos` (blanks before it already skipped). A quoted item
// runs to the next quote, which it ends after, or to the end of the line
// («"a, b"» is «a, b»); an unquoted one runs to the next comma or the end of
// the line, without its trailing blanks, and ends before the comma.
StringItem ReadStringItem(std::string_view line, std::size_t pos, TrailingBlanks trailing);

}  // namespace digipat
