// Tests of the string-item reader: quoted and unquoted items, the blanks each line trims.
#include "console/string_item.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace digipat {
namespace {

struct ItemCase {
  std::string_view line;
  std::size_t pos;
  TrailingBlanks trailing;
  std::string_view text;
  std::size_t end;
};

TEST(ReadStringItem, QuotedAndUnquotedItems) {
  constexpr auto kData = TrailingBlanks::kSpaces;
  constexpr auto kTyped = TrailingBlanks::kItemBlanks;
  const std::vector<ItemCase> cases = {
      // A quoted item keeps commas and blanks, and ends after its closing quote.
      {R"("a, b"  ,x)", 0, kTyped, "a, b", 6},
      {R"(x,"q" )", 2, kData, "q", 5},
      {R"("")", 0, kTyped, "", 2},
      // Without a closing quote the item ends with the line.
      {R"("open, end )", 0, kData, "open, end ", 11},
      {R"(")", 0, kTyped, "", 1},
      // An unquoted item runs to the comma, which it ends before.
      {"plain text  ,7", 0, kData, "plain text", 12},
      {"plain text  ,7", 0, kTyped, "plain text", 12},
      {"a\"b\",c", 0, kTyped, "a\"b\"", 4},
      {"1,2", 2, kTyped, "2", 3},
      {",", 0, kData, "", 0},
      {"", 0, kTyped, "", 0},
      // A typed line's item loses tabs and line feeds too; a data item keeps them.
      {"tab\t \n,", 0, kTyped, "tab", 6},
      {"tab\t ,", 0, kData, "tab\t", 5},
      {"cr\r", 0, kTyped, "cr\r", 3},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line «" << c.line << "» from " << c.pos);
    const StringItem item = ReadStringItem(c.line, c.pos, c.trailing);
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.end, c.end);
  }
}

}  // namespace
}  // namespace digipat
