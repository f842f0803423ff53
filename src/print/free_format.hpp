// FormatFree: the free-format text of a number.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "number/decimal_digits.hpp"
#include "print/fixed_text.hpp"
#include "print/print_value.hpp"

namespace digipat {

// The longest free-format text: sign, 16 digits, point, "D", exponent sign and
// three exponent digits make 23 characters.
constexpr std::size_t kMaxFreeFormatLength = 24;
using FreeFormatText = FixedText<kMaxFreeFormatLength>;

// The free-format text of a Single (kind kSingle, value widened exactly) or a
// Double: the sign character (' ' or '-') and the number rounded half up to 7
// or 16 significant digits, in fixed form while its digits lie between the
// highest and the lowest place of that precision, otherwise in exponent form
// with "E" (Single) or "D" (Double). No blank follows. 0.5 gives " .5",
// 10000000 as a Single gives " 1E+07", infinity gives " 1.#INF".
FreeFormatText FormatFree(double value, ValueKind kind);

// The free format of a whole number of at most 7 (Single) or 16 (Double)
// digits is its own digits, as FormatFree gives it: 120 gives " 120". Appends
// that text and returns true for such a value; appends nothing otherwise.
template <std::size_t kCapacity>
bool AppendWholeNumberText(FixedText<kCapacity>& out, double value, ValueKind kind) {
  constexpr double kSingleLimit = 1e7;  // 10^precision
  constexpr double kDoubleLimit = 1e16;
  constexpr double kTwoTo32 = 4294967296.0;
  const double limit = kind == ValueKind::kDouble ? kDoubleLimit : kSingleLimit;
  const double magnitude = std::fabs(value);
  if (!(magnitude < limit) || magnitude != std::floor(magnitude)) return false;
  out.Append(value < 0 ? '-' : ' ');
  std::array<char, kMaxDecimalDigits> reversed;
  std::size_t n = 0;
  // A Single's whole numbers take the cheaper 32-bit divisions.
  const auto take_digits = [&](auto whole) {
    do {
      reversed[n++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
  };
  if (magnitude < kTwoTo32) {
    take_digits(static_cast<std::uint32_t>(magnitude));
  } else {
    take_digits(static_cast<std::uint64_t>(magnitude));
  }
  while (n > 0) out.Append(reversed[--n]);
  return true;
}

}  // namespace digipat
