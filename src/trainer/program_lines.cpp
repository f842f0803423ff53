// The module's LineTable, name field and code positions.
#include "trainer/program_lines.hpp"

#include <array>

namespace digipat {
namespace {

struct SourceLine {
  std::uint16_t number;
  bool executable;
};

constexpr SourceLine Code(std::uint16_t n) { return {n, true}; }
constexpr SourceLine Remark(std::uint16_t n) { return {n, false}; }

constexpr auto kSourceLines = std::to_array<SourceLine>({
    Remark(10),
    Remark(20),
    Remark(25),
    Remark(30),
    Remark(31),
    Remark(32),
    Remark(35),
    Remark(37),
    Remark(39),
    Remark(40),
    Remark(45),
    Remark(47),
    Remark(49),
    Remark(50),
    Remark(75),
    Remark(85),
    Code(100),
    Code(125),
    Code(150),
    Code(250),
    Code(300),
    Code(325),
    Remark(330),
    Remark(340),
    Code(345),
    Code(350),
    Code(399),
    Code(400),
    Code(410),
    Code(420),
    Code(430),
    Code(440),
    Code(500),
    Code(510),
    Code(520),
    Code(530),
    Code(540),
    Code(700),
    Code(750),
    Code(760),
    Code(775),
    Code(780),
    Code(782),
    Code(783),
    Code(784),
    Code(785),
    Code(786),
    Code(788),
    Code(790),
    Remark(800),
    Remark(850),
    Code(900),
    Code(1000),
    Remark(1050),
    Code(1100),
    Code(1125),
    Code(1150),
    Code(1200),
    Code(1300),
    Code(1350),
    Code(1400),
    Code(1450),
    Remark(1475),
    Code(1480),
    Code(1500),
    Code(1525),
    Code(1550),
    Code(1600),
    Code(1700),
    Code(1750),
    Remark(1760),
    Remark(1770),
    Code(1775),
    Code(1780),
    Code(1785),
    Code(1800),
    Code(1850),
    Remark(1900),
    Code(2110),
    Code(2550),
    Code(2600),
    Remark(2650),
    Code(2700),
    Remark(2750),
    Code(2800),
    Code(2850),
    Remark(2875),
    Code(2900),
    Code(3000),
    Remark(3001),
    Code(3100),
    Code(3200),
    Code(3300),
    Code(3400),
    Code(3500),
    Code(3600),
    Code(3700),
    Remark(3800),
    Remark(3900),
    Remark(4000),
    Remark(4100),
    Remark(4200),
    Remark(4300),
    Remark(4400),
    Remark(4500),
    Remark(4600),
    Remark(5000),
    // The data lines: five pixel rows and a label line per glyph.
    Code(5010),
    Code(5011),
    Code(5012),
    Code(5013),
    Code(5014),
    Code(5020),
    Code(5031),
    Code(5032),
    Code(5033),
    Code(5034),
    Code(5035),
    Code(5040),
    Code(5051),
    Code(5052),
    Code(5053),
    Code(5054),
    Code(5055),
    Code(5060),
    Code(5071),
    Code(5072),
    Code(5073),
    Code(5074),
    Code(5075),
    Code(5080),
    Code(5091),
    Code(5092),
    Code(5093),
    Code(5094),
    Code(5095),
    Code(5100),
    Code(5111),
    Code(5112),
    Code(5113),
    Code(5114),
    Code(5115),
    Code(5120),
    Code(5131),
    Code(5132),
    Code(5133),
    Code(5134),
    Code(5135),
    Code(5140),
    Code(5151),
    Code(5152),
    Code(5153),
    Code(5154),
    Code(5155),
    Code(5160),
    Code(5171),
    Code(5172),
    Code(5173),
    Code(5174),
    Code(5175),
    Code(5180),
    Code(5191),
    Code(5192),
    Code(5193),
    Code(5194),
    Code(5195),
    Code(5200),
});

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
    if (kSourceLines[n].executable) position = static_cast<std::uint16_t>(position + kLineCodeSpan);
  }
  table.back() = {0, 0};
  return table;
}

constexpr auto kLineTable = BuildLineTable();

}  // namespace

std::span<const LineTableEntry> ProgramLineTable() { return kLineTable; }

std::uint16_t CodePositionOfLine(std::uint16_t line) {
  for (std::size_t n = 0; n < kSourceLines.size(); ++n) {
    if (kSourceLines[n].executable && kSourceLines[n].number == line) {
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
