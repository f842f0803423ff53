// The module's LineTable, name field and code positions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/line_table.hpp"

namespace digipat {

// The module's name as reports show it: exactly eight characters.
inline constexpr std::string_view kModuleNameField = "DIGIPAT ";
static_assert(kModuleNameField.size() == 8);

// The fixed segment of the module's code in code addresses.
constexpr std::uint16_t kModuleSegment = 0x1000;

// Every source line of the trainer's module in source order (remark lines
// included), with its code position, closed by an entry of position 0.
std::span<const LineTableEntry> ProgramLineTable();

// Where the code of an executable line begins.
std::uint16_t CodePositionOfLine(std::uint16_t line);

// The code position of a failure in the statement of an executable line: just
// after the failing operation, inside the line's code.
std::uint16_t FailurePositionInLine(std::uint16_t line);

}  // namespace digipat
