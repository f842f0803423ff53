// The report's line lookup and the CodeAddress text.
#include "runtime/line_table.hpp"

#include <array>
#include <cstdio>

namespace digipat {

// Picks the report line in one pass over entries in any order, and formats code addresses, with no
// shared state.
std::optional<std::uint16_t> FindReportLine(std::span<const LineTableEntry> table,
                                            std::uint16_t failure_position) {
  std::optional<LineTableEntry> best;
  for (const LineTableEntry& entry : table) {
    if (entry.code_position == 0) break;
    if (entry.code_position >= failure_position) continue;
    if (!best || entry.code_position > best->code_position ||
        (entry.code_position == best->code_position && entry.line_number > best->line_number)) {
      best = entry;
    }
  }
  if (!best) return std::nullopt;
  return best->line_number;
}

std::string CodeAddress(std::uint16_t segment, std::uint16_t position) {
  // Four digits, a colon, four digits and the terminating zero fill the 10 characters exactly.
  std::array<char, 10> text{};
  std::snprintf(text.data(), text.size(), "%04X:%04X", unsigned{segment}, unsigned{position});
  return text.data();
}

}  // namespace digipat
