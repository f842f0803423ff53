// PrintStatement: print items, the fit test, print zones and formatted mode.
#include "print/print_statement.hpp"

#include "print/free_format.hpp"

namespace digipat {

NumberItemText FreeItemText(const PrintValue& value) {
  NumberItemText text;
  switch (value.Kind()) {
    case ValueKind::kSingle:
    case ValueKind::kDouble: {
      const double number =
          value.Kind() == ValueKind::kSingle ? double{value.AsSingle()} : value.AsDouble();
      // Whole numbers go straight into text; on false nothing was appended, so FormatFree's text
      // starts with its own sign character.
      if (!AppendWholeNumberText(text, number, value.Kind())) {
        text.Append(FormatFree(number, value.Kind()).View());
      }
      break;
    }
    default: {
      const DecimalDigits d = IntegerDigits(value.AsInteger());
      text.Append(d.sign);
      text.Append(d.Digits());
      break;
    }
  }
  // The blank belongs to the item, so WriteFitting counts it: a number that would fit only without
  // its blank goes to the next line.
  text.Append(' ');
  return text;
}

void PrintStatement::BeginFormattedPrint(std::string_view pattern) {
  pattern_.Begin(pattern);
  // Set only after Begin accepts the pattern, since Begin raises an error for one that is too
  // long.
  formatted_ = true;
}

void PrintStatement::PrintItem(const PrintValue& value, PrintSeparator separator) {
  if (formatted_) {
    pattern_.WriteItem(value, target_);
  } else if (value.Kind() == ValueKind::kText) {
    WriteFitting(value.AsText());
  } else {
    WriteFitting(FreeItemText(value).View());
  }
  switch (separator) {
    case PrintSeparator::kSemicolon:
      break;
    case PrintSeparator::kComma:
      MoveToNextZone();
      break;
    case PrintSeparator::kLineEnd:
      target_.NewLine();
      EndPrintStatement();
      break;
  }
}

void PrintStatement::WriteFitting(std::string_view text) {
  if (text.empty()) return;
  const int used = target_.CursorColumn() - 1;
  const int left = width_ - used;
  const bool fits =
      text.size() <= kMaxFittingItemLength && text.size() <= static_cast<std::size_t>(left);
  if (fits) {
    target_.PutString(text);
    return;
  }
  // An item that does not fit starts on a fresh line; at column 1 the line is already fresh, and a
  // break would leave it empty.
  if (used != 0) target_.NewLine();
  for (char c : text) target_.PutChar(static_cast<std::uint8_t>(c));
}

// A cursor at the start of a zone moves a whole zone on; without room for the
// next zone and a full one after it, the line ends instead.
void PrintStatement::MoveToNextZone() {
  const int used = target_.CursorColumn() - 1;
  const int left = width_ - used;
  // Ranges from 1 to kPrintZoneWidth: with 20 columns used it is 14 - 6 = 8, with 28 used a full
  // 14.
  const int blanks = kPrintZoneWidth - used % kPrintZoneWidth;
  // At width 80 with 60 columns used, left is 20 and blanks is 10; 20 is less than 10 + 14, so the
  // line ends.
  if (left >= blanks + kPrintZoneWidth) {
    static constexpr std::string_view kZoneOfBlanks = "              ";
    static_assert(kZoneOfBlanks.size() == kPrintZoneWidth);
    target_.PutString(kZoneOfBlanks.substr(0, static_cast<std::size_t>(blanks)));
  } else if (used != 0) {
    target_.NewLine();
  }
}

}  // namespace digipat
