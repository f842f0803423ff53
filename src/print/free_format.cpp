// FormatFree: the free-format text of a number.
#include "print/free_format.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace digipat {
namespace {

// Positions at or past r.length come out as '0', so a caller may ask for more digits than are
// stored.
void AppendDigitsAndZeros(FreeFormatText& out, const DecimalDigits& r, int from, int to) {
  for (int i = from; i < to; ++i)
    out.Append(i < r.length ? r.digits[static_cast<std::size_t>(i)] : '0');
}

void AppendFixed(FreeFormatText& out, const DecimalDigits& r) {
  const int n = r.length;
  const int integer_digits = r.IntegerDigits();
  if (integer_digits <= 0) {
    out.Append('.');
    // Puts back the zeros between the point and the first digit: for 0.05 integer_digits is -1,
    // which gives one zero and ".05".
    out.Append(static_cast<std::size_t>(-integer_digits), '0');
    AppendDigitsAndZeros(out, r, 0, n);
  } else if (integer_digits < n) {
    AppendDigitsAndZeros(out, r, 0, integer_digits);
    out.Append('.');
    AppendDigitsAndZeros(out, r, integer_digits, n);
  } else {
    AppendDigitsAndZeros(out, r, 0, integer_digits);
  }
}

void AppendExponentForm(FreeFormatText& out, const DecimalDigits& r, char letter) {
  out.Append(r.digits[0]);
  if (r.length > 1) {
    out.Append('.');
    AppendDigitsAndZeros(out, r, 1, r.length);
  }
  // One digit stands before the point, so the exponent is one less than the count of integer
  // digits: 10000000 has 8 and shows +07.
  const int exponent = r.IntegerDigits() - 1;
  const int magnitude = std::abs(exponent);
  out.Append(letter);
  out.Append(exponent < 0 ? '-' : '+');
  if (magnitude >= kWideExponent) out.Append(static_cast<char>('0' + magnitude / 100));
  out.Append(static_cast<char>('0' + magnitude / 10 % 10));
  out.Append(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

FreeFormatText FormatFree(double value, ValueKind kind) {
  const bool is_double = kind == ValueKind::kDouble;
  const int precision = is_double ? kDoublePrecision : kSinglePrecision;
  FreeFormatText out;
  if (AppendWholeNumberText(out, value, kind)) return out;
  // Narrowing a Single's value back to float is exact, because it was only widened.
  const DecimalDigits r = RoundDigits(
      is_double ? ToDecimalDigits(value) : ToDecimalDigits(static_cast<float>(value)), precision);
  out.Append(r.sign);
  // The place of the last digit decides, not the size alone: 0.01234567 as a Single ends at 10^-8,
  // beyond 7 places, so it shows as 1.234567E-02, while .01 stays fixed.
  if (std::abs(r.lastPower) > precision || r.IntegerDigits() > precision) {
    AppendExponentForm(out, r, is_double ? 'D' : 'E');
  } else {
    AppendFixed(out, r);
  }
  return out;
}

}  // namespace digipat
