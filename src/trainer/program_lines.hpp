// The program's source lines, ProgramLine and its line starts, the LineTable and code positions.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/line_hook.hpp"
#include "runtime/line_table.hpp"

namespace digipat {

// The module's name as reports show it: exactly eight characters.
inline constexpr std::string_view kModuleNameField = "DIGIPAT ";
static_assert(kModuleNameField.size() == 8);

// The fixed segment of the module's code in code addresses.
constexpr std::uint16_t kModuleSegment = 0x1000;

// What a source line holds: a statement, one of the training set's data lines
// (which runs only its hook), or a remark, which produces no code at all.
enum class LineKind : std::uint8_t { kRemark, kStatement, kData };

struct SourceLine {
  std::uint16_t number;
  LineKind kind;

  constexpr bool Executable() const { return kind != LineKind::kRemark; }
};

// Every source line of the trainer's module in source order: the one place
// where the program's line numbers are written down.
inline constexpr auto kSourceLines = [] {
  const auto remark = [](std::uint16_t n) { return SourceLine{n, LineKind::kRemark}; };
  const auto code = [](std::uint16_t n) { return SourceLine{n, LineKind::kStatement}; };
  const auto data = [](std::uint16_t n) { return SourceLine{n, LineKind::kData}; };
  // clang-format off
  return std::to_array<SourceLine>({
      // The heading remarks.
      remark(10), remark(20), remark(25), remark(30), remark(31), remark(32), remark(35),
      remark(37), remark(39), remark(40), remark(45), remark(47), remark(49), remark(50),
      remark(75), remark(85),
      // The opening lines and the seed.
      code(100), code(125), code(150), code(250), code(300), code(325), remark(330), remark(340),
      code(345), code(350), code(399),
      // FillWeights.
      code(400), code(410), code(420), code(430), code(440),
      code(500), code(510), code(520), code(530), code(540),
      // LoadTrainingSet.
      code(700), code(750), code(760), code(775), code(780), code(782), code(783),
      code(784), code(785), code(786), code(788), code(790),
      // TrainNetwork: the two loops, the hidden layer and display point 1.
      remark(800), remark(850), code(900), code(1000), remark(1050),
      code(1100), code(1125), code(1150), code(1200), code(1300), code(1350), code(1400),
      code(1450), remark(1475), code(1480),
      // The output layer, display points 2 and 3.
      code(1500), code(1525), code(1550), code(1600), code(1700), code(1750), remark(1760),
      remark(1770), code(1775), code(1780), code(1785), code(1800), code(1850),
      // The output weights and the hidden error terms.
      remark(1900), code(2110), code(2550), code(2600), remark(2650), code(2700), remark(2750),
      code(2800), code(2850), remark(2875), code(2900), code(3000), remark(3001),
      // The input weights and the ends of the two loops.
      code(3100), code(3200), code(3300), code(3400), code(3500), code(3600), code(3700),
      // The closing remarks.
      remark(3800), remark(3900), remark(4000), remark(4100), remark(4200), remark(4300),
      remark(4400), remark(4500), remark(4600), remark(5000),
      // Five pixel rows and a label line per glyph.
      data(5010), data(5011), data(5012), data(5013), data(5014), data(5020),
      data(5031), data(5032), data(5033), data(5034), data(5035), data(5040),
      data(5051), data(5052), data(5053), data(5054), data(5055), data(5060),
      data(5071), data(5072), data(5073), data(5074), data(5075), data(5080),
      data(5091), data(5092), data(5093), data(5094), data(5095), data(5100),
      data(5111), data(5112), data(5113), data(5114), data(5115), data(5120),
      data(5131), data(5132), data(5133), data(5134), data(5135), data(5140),
      data(5151), data(5152), data(5153), data(5154), data(5155), data(5160),
      data(5171), data(5172), data(5173), data(5174), data(5175), data(5180),
      data(5191), data(5192), data(5193), data(5194), data(5195), data(5200),
  });
  // clang-format on
}();

// Whether the table has line `number`; whether it has it as a line with code.
constexpr bool HasSourceLine(int number) {
  return std::any_of(kSourceLines.begin(), kSourceLines.end(),
                     [&](SourceLine line) { return line.number == number; });
}
constexpr bool HasExecutableLine(int number) {
  return std::any_of(kSourceLines.begin(), kSourceLines.end(),
                     [&](SourceLine line) { return line.number == number && line.Executable(); });
}

// An executable line of the program, named by its number. The number is
// checked against kSourceLines when the code is compiled: one that is not
// there, or is a remark, makes the constant evaluation fail (the throw), so
// the code does not compile. At run time it is the bare number.
class ProgramLine {
 public:
  // Not explicit, so that a hook names its line by the number alone.
  consteval ProgramLine(int number) : number_(static_cast<std::uint16_t>(number)) {
    if (!HasSourceLine(number)) throw "not a line of the program";
    if (!HasExecutableLine(number)) throw "a remark line, which has no code and runs no hook";
  }

  constexpr std::uint16_t Number() const { return number_; }

 private:
  std::uint16_t number_;
};

// The trainer's LineStart, which takes only the program's executable lines.
class ProgramLineStart {
 public:
  explicit ProgramLineStart(LineHook& hook) : start_(hook) {}

  void operator()(ProgramLine line) const { start_(line.Number()); }

 private:
  LineStart start_;
};

// The hook of an executable line outside the trainer's loops.
inline void RunLineHook(LineHook& hook, ProgramLine line) { hook(line.Number()); }

// Every source line of the trainer's module in source order (remark lines
// included), with its code position, closed by an entry of position 0.
std::span<const LineTableEntry> ProgramLineTable();

// Where the code of an executable line begins.
std::uint16_t CodePositionOfLine(std::uint16_t line);

// The code position of a failure in the statement of an executable line: just
// after the failing operation, inside the line's code.
std::uint16_t FailurePositionInLine(std::uint16_t line);

}  // namespace digipat
