// FormatFree: the free-format text of a number.
#pragma once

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

}  // namespace digipat
