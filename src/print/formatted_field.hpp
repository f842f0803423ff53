// The pattern state and scan, numeric and string fields, FormatField.
#pragma once

// The pattern state of a formatted print statement, the pattern scan and the
// text of a number in a numeric field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "print/fixed_text.hpp"
#include "print/print_target.hpp"
#include "print/print_value.hpp"

namespace digipat {

// A pattern is a text, whose length is 16 bits.
constexpr std::size_t kMaxPatternLength = std::numeric_limits<std::uint16_t>::max();
constexpr int kMaxFieldPositions = 24;  // before + after of one numeric field
constexpr int kMaxOverflowWidth = 4;    // a wider fixed-form number goes to exponent form

// The longest field text. Fixed form: fill, sign, "$" and integer part take
// `before` positions, or at most kMaxOverflowWidth more behind one "%"; then
// `after` positions and a trailing sign: at most 24 + 4 + 1 + 1 = 30.
// Exponent form: the mantissa's integer side takes max(`before`, 3) positions
// (a digit forced into a field without one, a sign and "$"), then `after`,
// five for "E+ddd", a trailing sign and two "%" marks: at most 24 + 3 + 5 + 1
// + 2 = 35.
constexpr std::size_t kMaxFieldTextLength = kMaxFieldPositions + 16;
using FieldText = FixedText<kMaxFieldTextLength>;

struct NumericField {
  int before = 0;  // positions before the point, signs and currency included
  int after = 0;   // 0 without a point, else 1 for the point plus the places
  bool commas = false;
  bool asteriskFill = false;
  bool currency = false;
  bool plusSign = false;
  bool trailingSign = false;
  bool exponent = false;
  bool wideExponent = false;
  bool overflowMark = false;
  bool operator==(const NumericField&) const = default;
};

struct StringField {
  int width = 1;
  bool whole_string = false;  // "&": the whole string, no padding
  bool operator==(const StringField&) const = default;
};

struct PendingField {
  enum class Kind : std::uint8_t { kNone, kNumeric, kString };
  Kind kind = Kind::kNone;
  NumericField numeric;
  StringField string;
};

// The text of a number in a numeric field: Int16 and Int32 items pass their
// integer value, Single items their widened value. The text may be wider than
// the field: a "%" marks a number that does not fit; more than four positions
// too wide it is written in exponent form. 0.03125 through ".####" gives
// ".0313" (a tie rounds up); 0.99996 gives "%1.0000".
FieldText FormatField(double value, ValueKind kind, NumericField field);

// The same text, always through the value's decimal digits: the general way,
// and the reference of FormatField's integer path.
FieldText FormatFieldByDigits(double value, ValueKind kind, NumericField field);

// The trainer's field ".####": four decimal places, no position before the point.
constexpr NumericField kFourPlaceField{.before = 0, .after = 5};

// Whether FormatField takes its exact integer path for the value: a Single
// from 0 to 1 in kFourPlaceField.
bool TakesFourPlacePath(double value, ValueKind kind, const NumericField& field);

// The formatted-mode state of one print statement, with its own copy of the
// pattern.
class FieldPattern {
 public:
  // Sets up the state afresh. A pattern longer than kMaxPatternLength is no
  // text; it raises "Illegal function call". The same pattern as last time is
  // not copied again, and keeps what its scan from the start found.
  void Begin(std::string_view pattern);
  // Writes one item through the next field, and the literal text after it,
  // character by character to `out`. Raises "Illegal function call" for an
  // empty pattern (before writing anything), a pattern without a field (after
  // its literal text) or a numeric field of more than kMaxFieldPositions, and
  // "Type mismatch" for a text item at a numeric field or a number at a
  // string field; text already written stays.
  void WriteItem(const PrintValue& value, CharacterSink& out);

  std::string_view Text() const { return {text_.data(), length_}; }
  std::size_t Remaining() const { return remaining_; }
  const PendingField& Pending() const { return pending_field_; }
  bool FieldUsed() const { return field_used_; }

 private:
  void ScanFromStart(CharacterSink& out);
  void ScanToNextField(CharacterSink& out);
  bool TryStringField(std::size_t pos, CharacterSink& out, bool& plus_pending);
  void ReadNumericField(std::size_t pos, bool leading_plus);
  char At(std::size_t pos) const { return pos < length_ ? text_[pos] : '\0'; }

  std::array<char, kMaxPatternLength> text_{};
  std::size_t length_ = 0;
  std::size_t remaining_ = 0;
  PendingField pending_field_;
  bool field_used_ = false;
  // What a scan from the start of this text found, when it wrote nothing.
  struct StartScan {
    PendingField field;
    std::size_t remaining = 0;
  };
  std::optional<StartScan> start_scan_;
};

}  // namespace digipat
