// ShortestText: the shortest decimal text that reads back as the same Single.
#pragma once

#include <cstddef>

#include "number/numeric_rules.hpp"
#include "print/fixed_text.hpp"

namespace digipat {

// "-1.17549435e-38" is as long as a Single's text gets.
constexpr std::size_t kMaxShortestTextLength = 15;
using ShortestSingleText = FixedText<kMaxShortestTextLength>;

// The shortest text that reads back (rounding to nearest) as exactly
// `value`: in plain notation ("0.9157", "1") or in exponent notation
// ("1e-05", "3.4028235e+38"), whichever is shorter, plain on a tie; of the
// texts of that length the one nearest to the value, so that a large whole
// number is written with its own digits ("123456792", not "123456790").
// "-0" for negative zero, "inf", "-inf" and "nan" for the rest. The same on every machine: no
// locale and no floating-point arithmetic take part.
ShortestSingleText ShortestText(Single value);

// The same text built from the C library's correctly rounded conversions
// (printf's "%.*e" and strtof), for standard libraries without the floating
// to_chars (the WebAssembly build's); tested against it where both exist.
ShortestSingleText ShortestTextWithoutToChars(Single value);

}  // namespace digipat
