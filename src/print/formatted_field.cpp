// The pattern state and scan, numeric and string fields, FormatField.
#include "print/formatted_field.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "number/decimal_digits.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

constexpr int kCommaGroup = 3;

DecimalDigits DigitsOf(double value, ValueKind kind) {
  switch (kind) {
    case ValueKind::kInt16:
    case ValueKind::kInt32:
      return IntegerDigits(static_cast<std::int32_t>(value));
    case ValueKind::kSingle:
      return ToDecimalDigits(static_cast<float>(value));
    default:
      return ToDecimalDigits(value);
  }
}

char Digit(const DecimalDigits& d, int index) {
  if (index < 0 || index >= d.length || d.IsZero()) return '0';
  return d.digits[static_cast<std::size_t>(index)];
}

// The parts of a field text that fixed and exponent form share.
struct Layout {
  char sign = ' ';
  int sign_position = 0;
  int need = 0;
  bool leading_zero = false;
};

Layout PlanLayout(const NumericField& field, char record_sign, int integer_positions,
                  bool integer_side_empty) {
  Layout layout;
  layout.sign = record_sign == ' ' && field.plusSign ? '+' : record_sign;
  layout.sign_position = layout.sign != ' ' && !field.trailingSign ? 1 : 0;
  layout.need = integer_positions + layout.sign_position + (field.currency ? 1 : 0) - field.before;
  if (layout.need < 0 && integer_side_empty) {
    layout.leading_zero = true;
    ++layout.need;
  }
  return layout;
}

// Everything ahead of the integer digits: the marks, the fill, the sign, "$".
void AppendLead(FieldText& out, const NumericField& field, const Layout& layout) {
  if (field.overflowMark) out.Append('%');
  if (layout.need > 0) out.Append('%');
  if (layout.need < 0) {
    out.Append(static_cast<std::size_t>(-layout.need), field.asteriskFill ? '*' : ' ');
  }
  if (layout.sign_position != 0) out.Append(layout.sign);
  if (field.currency) out.Append('$');
  if (layout.leading_zero) out.Append('0');
}

// Returns false when the number is more than kMaxOverflowWidth positions too
// wide for the field.
bool AppendFixedForm(FieldText& out, const DecimalDigits& unrounded, const NumericField& field) {
  const int places = field.after > 0 ? field.after - 1 : 0;
  DecimalDigits d = unrounded;
  if (d.IntegerDigits() + places >= 0) d = RoundDigits(d, d.IntegerDigits() + places);
  const int integer_digits = d.IsZero() ? 0 : d.IntegerDigits();
  const int shown = std::max(integer_digits, 0);
  const int commas = field.commas && shown > 0 ? (shown - 1) / kCommaGroup : 0;
  // A field without decimal places whose value rounds to zero still shows its
  // "0", also when the sign takes the only position: -0.4 in "#" is "%-0".
  const bool lone_zero = shown == 0 && places == 0;
  Layout layout =
      PlanLayout(field, d.sign, shown + commas + (lone_zero ? 1 : 0), shown == 0 && !lone_zero);
  if (lone_zero) layout.leading_zero = true;
  if (layout.need > kMaxOverflowWidth) return false;

  AppendLead(out, field, layout);
  for (int i = 0; i < shown; ++i) {
    if (field.commas && i > 0 && (shown - i) % kCommaGroup == 0) out.Append(',');
    out.Append(Digit(d, i));
  }
  if (field.after > 0) {
    out.Append('.');
    for (int j = 0; j < places; ++j) out.Append(Digit(d, integer_digits + j));
  }
  if (field.trailingSign) out.Append(layout.sign);
  return true;
}

void AppendExponent(FieldText& out, const NumericField& field, ValueKind kind, int exponent) {
  const int magnitude = std::abs(exponent);
  out.Append(kind == ValueKind::kDouble ? 'D' : 'E');
  out.Append(exponent < 0 ? '-' : '+');
  if (field.wideExponent) {
    out.Append(static_cast<char>('0' + magnitude / 100 % 10));
    out.Append(static_cast<char>('0' + magnitude / 10 % 10));
  } else {
    out.Append(magnitude >= kWideExponent ? '%' : static_cast<char>('0' + magnitude / 10));
  }
  out.Append(static_cast<char>('0' + magnitude % 10));
}

void AppendExponentForm(FieldText& out, const DecimalDigits& unrounded, ValueKind kind,
                        const NumericField& field) {
  const int places = std::max(field.after - 1, 0);
  int mantissa_digits =
      std::max(field.before - (field.currency ? 1 : 0) - (field.trailingSign ? 0 : 1), 0);
  if (mantissa_digits == 0 && places == 0) mantissa_digits = 1;
  const DecimalDigits d = RoundDigits(unrounded, mantissa_digits + places);
  const bool zero = d.IsZero();
  const int exponent = zero ? 0 : d.IntegerDigits() - mantissa_digits;
  // Zero shows a single "0" before the point when the mantissa has digits.
  const int shown = zero ? std::min(mantissa_digits, 1) : mantissa_digits;
  const Layout layout = PlanLayout(field, d.sign, shown, shown == 0);

  AppendLead(out, field, layout);
  for (int i = 0; i < shown; ++i) out.Append(Digit(d, i));
  if (field.after > 0) {
    out.Append('.');
    for (int j = 0; j < places; ++j) out.Append(Digit(d, mantissa_digits + j));
  }
  AppendExponent(out, field, kind, exponent);
  if (field.trailingSign) out.Append(layout.sign);
}

constexpr int kSingleFractionBits = 23;
constexpr std::uint32_t kSingleFractionMask = (std::uint32_t{1} << kSingleFractionBits) - 1;
constexpr std::uint32_t kSingleMagnitudeMask = 0x7FFF'FFFF;
constexpr int kSubnormalShift = 149;   // a subnormal Single is fraction x 2^-149
constexpr int kNormalShiftBase = 150;  // a normal one is significand x 2^(biased - 150)
constexpr std::uint64_t kTwiceTenTo4 = 20'000;
constexpr int kRoundsToZeroShift = 40;  // 2^39 > (2^24 - 1) x 20000
constexpr std::uint32_t kTenTo4 = 10'000;

// floor(x * 10^4 + 1/2) for a Single 0 <= x <= 1, exactly: with x = m * 2^-p
// it is (m * 20000 + 2^p) / 2^(p+1), truncated.
std::uint32_t RoundedTenThousandths(float x) {
  const std::uint32_t bits = BitCast<std::uint32_t>(x) & kSingleMagnitudeMask;
  const std::uint32_t biased = bits >> kSingleFractionBits;
  const std::uint32_t fraction = bits & kSingleFractionMask;
  const std::uint64_t m = biased == 0 ? fraction : fraction | (kSingleFractionMask + 1);
  const int p = biased == 0 ? kSubnormalShift : kNormalShiftBase - static_cast<int>(biased);
  if (p >= kRoundsToZeroShift) return 0;
  return static_cast<std::uint32_t>((m * kTwiceTenTo4 + (std::uint64_t{1} << p)) >> (p + 1));
}

// ".####" for a Single 0 <= x <= 1, the same text as the general way.
//
// Exact: the general way shows N = floor(S * 10^4 + 1/2) ten-thousandths,
// where S is x's 16-digit string; with 10^(k-1) <= x < 10^k, |S - x| is below
// half a unit of the 16th digit, 10^(k-16) / 2 <= 5e-16 x. A half
// h = (2j + 1) / 20000 other than x lies at least 1 / (20000 * 2^p) > x / 2^39
// from x = m * 2^-p (m < 2^24), so no half lies between x and S (or on S), and
// S rounds as x does. A half that is x itself has five decimal places at
// most, so S is x, and both round it up. Hence N = floor(x * 10^4 + 1/2).
// Fallback: any other value, kind or field goes the general way.
FieldText FourPlaceText(float x) {
  const std::uint32_t n = RoundedTenThousandths(x);
  FieldText out;
  if (n == kTenTo4) {
    out.Append("%1.0000");  // one integer digit and no position for it
    return out;
  }
  out.Append('.');
  for (std::uint32_t unit = kTenTo4 / 10; unit != 0; unit /= 10) {
    out.Append(static_cast<char>('0' + n / unit % 10));
  }
  return out;
}

// Passes every code on and counts them.
class CountingSink final : public CharacterSink {
 public:
  explicit CountingSink(CharacterSink& out) : out_(out) {}
  void PutChar(std::uint8_t code) override {
    ++count_;
    out_.PutChar(code);
  }
  std::size_t Count() const { return count_; }

 private:
  CharacterSink& out_;
  std::size_t count_ = 0;
};

}  // namespace

bool TakesFourPlacePath(double value, ValueKind kind, const NumericField& field) {
  return kind == ValueKind::kSingle && field == kFourPlaceField && value >= 0.0 && value <= 1.0;
}

FieldText FormatField(double value, ValueKind kind, NumericField field) {
  if (TakesFourPlacePath(value, kind, field)) return FourPlaceText(static_cast<float>(value));
  return FormatFieldByDigits(value, kind, field);
}

FieldText FormatFieldByDigits(double value, ValueKind kind, NumericField field) {
  const DecimalDigits unrounded = DigitsOf(value, kind);
  FieldText out;
  if (!field.exponent) {
    if (AppendFixedForm(out, unrounded, field)) return out;
    out.Clear();
    field.overflowMark = true;
    field.exponent = true;
  }
  AppendExponentForm(out, unrounded, kind, field);
  return out;
}

void FieldPattern::Begin(std::string_view pattern) {
  if (pattern.size() > kMaxPatternLength) RaiseRunError(kIllegalFunctionCall);
  if (pattern != Text()) {
    std::copy(pattern.begin(), pattern.end(), text_.begin());
    length_ = pattern.size();
    start_scan_.reset();
  }
  remaining_ = length_;
  pending_field_ = PendingField{};
  field_used_ = false;
}

void FieldPattern::WriteItem(const PrintValue& value, CharacterSink& out) {
  if (pending_field_.kind == PendingField::Kind::kNone) {
    if (length_ == 0) RaiseRunError(kIllegalFunctionCall);
    field_used_ = false;
    remaining_ = length_;
    ScanFromStart(out);
  }
  const bool is_text = value.Kind() == ValueKind::kText;
  const bool numeric_field = pending_field_.kind == PendingField::Kind::kNumeric;
  if (numeric_field == is_text) RaiseRunError(kTypeMismatch);

  if (numeric_field) {
    const double number = value.Kind() == ValueKind::kSingle ? double{value.AsSingle()}
                          : value.Kind() == ValueKind::kDouble
                              ? value.AsDouble()
                              : static_cast<double>(value.AsInteger());
    out.PutString(FormatField(number, value.Kind(), pending_field_.numeric));
  } else if (pending_field_.string.whole_string) {
    out.PutString(value.AsText());
  } else {
    const auto width = static_cast<std::size_t>(pending_field_.string.width);
    out.PutString(value.AsText().substr(0, width));
    for (std::size_t i = value.AsText().size(); i < width; ++i) out.PutChar(' ');
  }
  pending_field_ = PendingField{};
  field_used_ = true;
  ScanToNextField(out);
}

// A scan from the start depends on the text alone (no field is used yet), so
// one that wrote nothing and found a field stands for every later one.
void FieldPattern::ScanFromStart(CharacterSink& out) {
  if (start_scan_) {
    pending_field_ = start_scan_->field;
    remaining_ = start_scan_->remaining;
    return;
  }
  CountingSink counted(out);
  ScanToNextField(counted);
  if (counted.Count() == 0 && pending_field_.kind != PendingField::Kind::kNone) {
    start_scan_ = StartScan{pending_field_, remaining_};
  }
}

// Writes literal text up to the next field and leaves that field pending, or
// scans to the end of the pattern. Raises "Illegal function call" when a scan
// from the start finds no field at all.
void FieldPattern::ScanToNextField(CharacterSink& out) {
  bool plus_pending = false;
  auto flush_plus = [&] {
    if (plus_pending) out.PutChar('+');
    plus_pending = false;
  };
  while (remaining_ > 0) {
    const std::size_t pos = length_ - remaining_;
    const char c = text_[pos];
    if (c == '#') return ReadNumericField(pos, std::exchange(plus_pending, false));
    if (c == '!' || c == '&') {
      flush_plus();
      pending_field_.kind = PendingField::Kind::kString;
      pending_field_.string = StringField{1, c == '&'};
      remaining_ -= 1;
      return;
    }
    if (remaining_ == 1) {
      flush_plus();
      out.PutChar(static_cast<std::uint8_t>(c));
      remaining_ = 0;
      break;
    }
    const char next = text_[pos + 1];
    const bool starts_numeric =
        (c == '.' && next == '#') || (c == '$' && next == '$') || (c == '*' && next == '*');
    if (starts_numeric) return ReadNumericField(pos, std::exchange(plus_pending, false));
    if (c == '+') {
      flush_plus();
      plus_pending = true;
      remaining_ -= 1;
      continue;
    }
    if (c == '\\' && TryStringField(pos, out, plus_pending)) return;
    flush_plus();
    if (c == '_') {
      out.PutChar(static_cast<std::uint8_t>(next));
      remaining_ -= 2;
    } else {
      out.PutChar(static_cast<std::uint8_t>(c));
      remaining_ -= 1;
    }
  }
  flush_plus();
  if (!field_used_) RaiseRunError(kIllegalFunctionCall);
}

// A backslash, blanks and a second backslash make a string field.
bool FieldPattern::TryStringField(std::size_t pos, CharacterSink& out, bool& plus_pending) {
  std::size_t end = pos + 1;
  while (end < length_ && text_[end] == ' ') ++end;
  if (end >= length_ || text_[end] != '\\') return false;
  if (plus_pending) out.PutChar('+');
  plus_pending = false;
  pending_field_.kind = PendingField::Kind::kString;
  pending_field_.string = StringField{static_cast<int>(end - pos + 1), false};
  remaining_ = length_ - (end + 1);
  return true;
}

void FieldPattern::ReadNumericField(std::size_t pos, bool leading_plus) {
  NumericField field;
  field.plusSign = leading_plus;
  field.before = leading_plus ? 1 : 0;
  if (At(pos) == '*' && At(pos + 1) == '*') {
    field.asteriskFill = true;
    field.before += 2;
    pos += 2;
    if (At(pos) == '$') {
      field.currency = true;
      ++field.before;
      ++pos;
    }
  } else if (At(pos) == '$') {
    field.currency = true;
    field.before += 2;
    pos += 2;
  }
  for (; At(pos) == '#' || At(pos) == ','; ++pos) {
    ++field.before;
    if (At(pos) == ',') field.commas = true;
  }
  if (At(pos) == '.') {
    field.after = 1;
    for (++pos; At(pos) == '#'; ++pos) ++field.after;
  }
  if (At(pos) == '^' && At(pos + 1) == '^' && At(pos + 2) == '^' && At(pos + 3) == '^') {
    field.exponent = true;
    pos += 4;
    if (At(pos) == '^') {
      field.wideExponent = true;
      ++pos;
    }
  }
  if (!leading_plus && (At(pos) == '-' || At(pos) == '+')) {
    field.trailingSign = true;
    field.plusSign = At(pos) == '+';
    ++pos;
  }
  if (field.before + field.after > kMaxFieldPositions) RaiseRunError(kIllegalFunctionCall);
  pending_field_.kind = PendingField::Kind::kNumeric;
  pending_field_.numeric = field;
  remaining_ = length_ - pos;
}

}  // namespace digipat
