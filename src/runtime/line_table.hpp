// The report's line lookup and the CodeAddress text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace digipat {

// One source line of a module: where its code begins, and its number. A line
// without code (a remark) has the position of the next line that has code.
struct LineTableEntry {
  std::uint16_t code_position;
  std::uint16_t line_number;
};

// The line a failure at `failure_position` is reported in: among the entries
// before the failure, the one with the greatest position, and of those the
// greatest line number. The table ends with an entry of position 0.
std::optional<std::uint16_t> FindReportLine(std::span<const LineTableEntry> table,
                                            std::uint16_t failure_position);

// "SSSS:PPPP": segment and position as four upper-case hexadecimal digits each.
std::string CodeAddress(std::uint16_t segment, std::uint16_t position);

}  // namespace digipat
