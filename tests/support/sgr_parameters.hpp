// What the SGR sequences of a byte stream select.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace digipat::testing {

// Every colour parameter (30 to 49, 90 to 107) of the SGR sequences in
// `bytes`, in order.
inline std::vector<int> ColourParameters(std::string_view bytes) {
  std::vector<int> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || bytes[end] != 'm') continue;
    std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    while (!parameters.empty()) {
      const std::size_t semicolon = std::min(parameters.find(';'), parameters.size());
      const int value = std::stoi("0" + std::string(parameters.substr(0, semicolon)));
      if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) found.push_back(value);
      parameters.remove_prefix(std::min(semicolon + 1, parameters.size()));
    }
  }
  return found;
}

}  // namespace digipat::testing
