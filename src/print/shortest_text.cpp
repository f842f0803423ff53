// ShortestText: the shortest decimal text that reads back as the same Single.
#include "print/shortest_text.hpp"

#include <array>
#include <charconv>

namespace digipat {

ShortestSingleText ShortestText(Single value) {
  // The standard library's shortest form (float overload, no format given)
  // is exactly the rule above and never reads the locale.
  std::array<char, kMaxShortestTextLength + 1> chars{};
  const auto [end, error] = std::to_chars(chars.data(), chars.data() + chars.size(), value);
  ShortestSingleText text;
  if (error == std::errc()) text.Append(std::string_view(chars.data(), end));
  return text;
}

}  // namespace digipat
