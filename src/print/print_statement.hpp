// PrintStatement: print items, the fit test, print zones and formatted mode.
#pragma once

#include <string_view>

#include "print/fixed_text.hpp"
#include "print/formatted_field.hpp"
#include "print/print_target.hpp"
#include "print/print_value.hpp"

namespace digipat {

constexpr int kPrintZoneWidth = 14;
constexpr std::size_t kMaxFittingItemLength = 255;  // longer items never fit

// The free text of a number item, its trailing blank included: at most a
// free-format text and one blank, or "-2147483648 ".
constexpr std::size_t kMaxNumberItemLength = 32;
using NumberItemText = FixedText<kMaxNumberItemLength>;

// The text of a number item in free format: a Single or Double in free format,
// an integer as its sign character and digits, then one blank. 5 gives " 5 ",
// -2 gives "-2 ".
NumberItemText FreeItemText(const PrintValue& value);

// The state of one print statement and its items, written to a PrintTarget.
// A statement is a series of PrintItem calls, optionally with one
// BeginFormattedPrint among them, closed by an item with kLineEnd or by
// EndPrintStatement.
class PrintStatement {
 public:
  // The target's width is taken once: a screen keeps its width for the run.
  explicit PrintStatement(PrintTarget& target) : target_(target), width_(target.ScreenWidth()) {}

  // Writes the item (in free format with the fit test, or through the next
  // pattern field in formatted mode) and carries out its separator. In
  // formatted mode raises the errors of FieldPattern::WriteItem ("Illegal
  // function call" for a pattern or field it cannot use, "Type mismatch" for
  // an item of the wrong kind), leaving what was written on the screen.
  void PrintItem(const PrintValue& value, PrintSeparator separator);
  // From here on every item of the statement goes through `pattern`.
  void BeginFormattedPrint(std::string_view pattern);
  // Ends a statement whose last item had kSemicolon or kComma: writes nothing
  // and leaves formatted mode.
  void EndPrintStatement() { formatted_ = false; }

  bool IsFormatted() const { return formatted_; }

 private:
  void WriteFitting(std::string_view text);
  void MoveToNextZone();

  PrintTarget& target_;
  int width_;
  bool formatted_ = false;
  FieldPattern pattern_;
};

}  // namespace digipat
