// The module's LineTable and code positions, built from its source lines.
#include "trainer/program_lines.hpp"

#include <array>

namespace digipat {
namespace {

// The module's code starts after its prologue; each executable line's code
// takes a fixed span.
constexpr std::uint16_t kFirstCodePosition = 0x0030;
constexpr std::uint16_t kLineCodeSpan = 0x0010;
constexpr std::uint16_t kFailureOffset = 0x000B;

constexpr auto BuildLineTable() {
  std::array<LineTableEntry, kSourceLines.size() + 1> table{};
  std::uint16_t position = kFirstCodePosition;
  // A remark takes the position of the next line with code, which is the
  // position reached so far, since remarks add no code.
  for (std::size_t n = 0; n < kSourceLines.size(); ++n) {
    table[n] = {position, kSourceLines[n].number};
    if (kSourceLines[n].Executable())
      position = static_cast<std::uint16_t>(position + kLineCodeSpan);
  }
  table.back() = {0, 0};
  return table;
}

constexpr auto kLineTable = BuildLineTable();

}  // namespace

std::span<const LineTableEntry> ProgramLineTable() { return kLineTable; }

std::uint16_t CodePositionOfLine(std::uint16_t line) {
  for (std::size_t n = 0; n < kSourceLines.size(); ++n) {
    if (kSourceLines[n].Executable() && kSourceLines[n].number == line) {
      return kLineTable[n].code_position;
    }
  }
  return 0;
}

std::uint16_t FailurePositionInLine(std::uint16_t line) {
  const std::uint16_t start = CodePositionOfLine(line);
  return start == 0 ? 0 : static_cast<std::uint16_t>(start + kFailureOffset);
}

}  // namespace digipat
