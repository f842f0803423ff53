// ParseNumber and ScanNumber: the number syntax and its conversions.
#include "number/number_reader.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "number/power_of_ten.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

constexpr int kEndOfText = -1;
constexpr int kMantissaDigits = 18;
constexpr int kMaxExponent = 32767;
constexpr int kMinPower = -346;
constexpr int kMaxPower = 314;
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;
constexpr int kOctalBase = 8;
constexpr std::uint32_t kHigh16Bits = 0xFFFF0000U;
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Digits of an integer form are held just past the 32-bit range, which is all
// the range test needs.
constexpr std::int64_t kIntegerCap = kInt32Max + 2;
constexpr double kInt16MinValue = std::numeric_limits<std::int16_t>::min();
constexpr double kInt16MaxValue = std::numeric_limits<std::int16_t>::max();
constexpr double kInt32MinValue = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32MaxValue = std::numeric_limits<std::int32_t>::max();
// Half way between the largest single and 2^128: from here a double rounds to
// single infinity (ties go to the even 2^128).
constexpr double kSingleOverflowThreshold = 0x1.ffffffp127;

bool IsInnerBlank(int c) { return IsItemBlank(c) || c == '\r'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The value of `c` as a digit of `base`, or -1.
int DigitValue(int c, int base) {
  const int upper = ToUpper(c);
  int value = -1;
  if (IsDigit(upper)) value = upper - '0';
  if (upper >= 'A' && upper <= 'F') value = upper - 'A' + kDecimalBase;
  return value < base ? value : -1;
}

std::size_t SkipOuterBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsItemBlank(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

// Reads the characters of one number, never past kMaxNumberLength from its start.
class NumberCursor {
 public:
  NumberCursor(std::string_view text, std::size_t start)
      : text_(text), pos_(start), limit_(std::min(text.size(), start + kMaxNumberLength)) {}

  int Peek() const { return pos_ < limit_ ? static_cast<unsigned char>(text_[pos_]) : kEndOfText; }
  void Advance() { ++pos_; }
  void SkipInnerBlanks() {
    while (IsInnerBlank(Peek())) ++pos_;
  }
  // Consumes the next character if it is `upper` (either case); returns whether it did.
  bool Accept(int upper) {
    if (ToUpper(Peek()) != upper) return false;
    ++pos_;
    return true;
  }
  // Consumes an optional sign; returns whether it was a minus.
  bool AcceptSign() { return !Accept('+') && Accept('-'); }
  std::size_t Position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_;
  std::size_t limit_;
};

void SetInteger(NumberScan& scan, std::int32_t value) {
  scan.has_int32 = true;
  scan.int32 = value;
  scan.value = value;
  scan.fits_int16 = value >= kInt16MinValue && value <= kInt16MaxValue;
  if (scan.fits_int16) scan.int16 = static_cast<std::int16_t>(value);
}

// &H, &O or &: digits of the base into 32 bits, with the 16-bit pattern rule.
void ScanPrefixed(NumberCursor& cursor, NumberScan& scan) {
  cursor.Advance();
  int base = kOctalBase;
  if (cursor.Accept('H')) {
    base = kHexBase;
  } else {
    cursor.Accept('O');
  }
  const bool negative = cursor.AcceptSign();
  const auto limit = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t bits = 0;
  for (int digit = 0; (digit = DigitValue(cursor.Peek(), base)) >= 0; cursor.Advance()) {
    const auto unsigned_digit = static_cast<std::uint32_t>(digit);
    if (bits > (limit - unsigned_digit) / static_cast<std::uint32_t>(base)) {
      scan.overflow = true;
      return;
    }
    bits = bits * static_cast<std::uint32_t>(base) + unsigned_digit;
  }
  if (negative) bits = 0U - bits;
  const bool is_pattern = (bits & kHigh16Bits) == 0;
  SetInteger(scan, is_pattern ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits));
}

// The parts of a decimal number as its characters are read.
struct DecimalParts {
  bool negative = false;
  bool has_digits = false;
  bool has_point = false;
  bool has_exponent = false;
  std::uint64_t mantissa = 0;  // the first kMantissaDigits significant digits
  int significant_digits = 0;  // all of them, kept or not
  int significant_before_point = 0;
  int zeros_after_point = 0;  // between the point and the first significant digit
  int exponent = 0;           // held within +-kMaxExponent
  std::int64_t integer = 0;   // the digits before the point, held at kIntegerCap
};

void AddDigit(DecimalParts& parts, int digit) {
  parts.has_digits = true;
  if (!parts.has_point) parts.integer = std::min(parts.integer * kDecimalBase + digit, kIntegerCap);
  if (digit == 0 && parts.significant_digits == 0) {
    if (parts.has_point) ++parts.zeros_after_point;
    return;
  }
  if (parts.significant_digits < kMantissaDigits) {
    parts.mantissa = parts.mantissa * kDecimalBase + static_cast<std::uint64_t>(digit);
  }
  ++parts.significant_digits;
  if (!parts.has_point) ++parts.significant_before_point;
}

void ReadExponent(NumberCursor& cursor, DecimalParts& parts) {
  parts.has_exponent = true;
  cursor.SkipInnerBlanks();
  const bool negative = cursor.AcceptSign();
  int magnitude = 0;
  for (;; cursor.Advance()) {
    cursor.SkipInnerBlanks();
    const int c = cursor.Peek();
    if (!IsDigit(c)) break;
    magnitude = std::min(magnitude * kDecimalBase + (c - '0'), kMaxExponent);
  }
  parts.exponent = negative ? -magnitude : magnitude;
}

void ReadDecimal(NumberCursor& cursor, DecimalParts& parts) {
  cursor.SkipInnerBlanks();
  parts.negative = cursor.AcceptSign();
  for (;; cursor.Advance()) {
    cursor.SkipInnerBlanks();
    const int c = cursor.Peek();
    if (IsDigit(c)) {
      AddDigit(parts, c - '0');
    } else if (c == '.' && !parts.has_point) {
      parts.has_point = true;
    } else {
      break;
    }
  }
  if (cursor.Accept('E') || cursor.Accept('D')) ReadExponent(cursor, parts);
  cursor.SkipInnerBlanks();
}

// M * 10^(E + K - 18) in extended precision, rounded once to double.
void SetDecimalValue(const DecimalParts& parts, NumberScan& scan) {
  if (parts.mantissa == 0) return;  // no nonzero digit: +0
  std::uint64_t mantissa = parts.mantissa;
  for (int i = std::min(parts.significant_digits, kMantissaDigits); i < kMantissaDigits; ++i) {
    mantissa *= kDecimalBase;
  }
  const int leading = parts.significant_before_point > 0 ? parts.significant_before_point
                                                         : -parts.zeros_after_point;
  const int power = std::clamp(parts.exponent + leading - kMantissaDigits, kMinPower, kMaxPower);
  const Extended magnitude = ScaleByPowerOfTen(Extended{mantissa}, power);
  if (magnitude > Extended{DBL_MAX}) {
    scan.overflow = true;
    return;
  }
  scan.value = std::copysign(static_cast<double>(magnitude), parts.negative ? -1.0 : 1.0);
}

void ScanDecimal(NumberCursor& cursor, NumberScan& scan) {
  DecimalParts parts;
  ReadDecimal(cursor, parts);
  SetDecimalValue(parts, scan);
  if (!parts.has_digits || parts.has_point || parts.has_exponent) return;
  const std::int64_t integer = parts.negative ? -parts.integer : parts.integer;
  if (integer >= kInt32Min && integer <= kInt32Max)
    SetInteger(scan, static_cast<std::int32_t>(integer));
}

void ScanSuffix(NumberCursor& cursor, NumberScan& scan) {
  const int c = cursor.Peek();
  if (c == '%' || c == '&' || c == '!' || c == '#') {
    scan.suffix = static_cast<char>(c);
    cursor.Advance();
  }
}

void CheckSuffix(const NumberScan& scan) {
  if (scan.suffix == '%' && !scan.fits_int16) RaiseRunError(kTypeMismatch);
  if (scan.suffix == '&' && !scan.has_int32) RaiseRunError(kTypeMismatch);
}

// Nearest integer, ties to even, whatever the rounding mode in force.
double RoundHalfToEven(double value) {
  const double magnitude = std::fabs(value);
  double rounded = std::floor(magnitude);
  const double fraction = magnitude - rounded;  // exact: both lie in one binade
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return std::copysign(rounded, value);
}

double RoundedInRange(const NumberScan& scan, double low, double high) {
  if (scan.overflow) RaiseRunError(kOverflow);
  const double rounded = RoundHalfToEven(scan.value);
  if (rounded < low || rounded > high) RaiseRunError(kOverflow);
  return rounded;
}

NumberValue Convert(const NumberScan& scan, ValueKind type) {
  NumberValue result;
  switch (type) {
    case ValueKind::kInt16:
      result.value =
          scan.fits_int16
              ? scan.int16
              : static_cast<std::int16_t>(RoundedInRange(scan, kInt16MinValue, kInt16MaxValue));
      break;
    case ValueKind::kInt32:
      result.value =
          scan.has_int32
              ? scan.int32
              : static_cast<std::int32_t>(RoundedInRange(scan, kInt32MinValue, kInt32MaxValue));
      break;
    case ValueKind::kSingle:
      if (scan.overflow || std::fabs(scan.value) >= kSingleOverflowThreshold) {
        RaiseRunError(kOverflow);
      }
      result.value = static_cast<float>(scan.value);
      break;
    case ValueKind::kDouble:
    case ValueKind::kText:  // not a numeric kind: read as a Double
      if (scan.overflow) RaiseRunError(kOverflow);
      result.value = scan.value;
      break;
  }
  return result;
}

}  // namespace

NumberScan ScanNumber(std::string_view text, std::size_t pos) {
  NumberScan scan;
  scan.start = SkipOuterBlanks(text, std::min(pos, text.size()));
  NumberCursor cursor(text, scan.start);
  if (cursor.Peek() == '&') {
    ScanPrefixed(cursor, scan);
  } else {
    ScanDecimal(cursor, scan);
  }
  ScanSuffix(cursor, scan);
  scan.end = cursor.Position();
  return scan;
}

ParsedNumber ParseNumber(std::string_view text, std::size_t pos, ValueKind type) {
  const NumberScan scan = ScanNumber(text, pos);
  CheckSuffix(scan);
  ParsedNumber parsed;
  parsed.value = Convert(scan, type);
  parsed.end = SkipOuterBlanks(text, scan.end);
  parsed.next =
      parsed.end < text.size() ? static_cast<unsigned char>(text[parsed.end]) : kEndOfText;
  return parsed;
}

}  // namespace digipat
