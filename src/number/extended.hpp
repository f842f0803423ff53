// Extended: the type of every formula, chosen when the build is configured.
#pragma once

// Extended: the type in which every formula is evaluated, with a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
// The build selects the hardware x87 format where the compiler has it, and
// the software one elsewhere or when DIGIPAT_SOFT_EXTENDED is set.
//
// What is equal between the two: every arithmetic operation, conversion and
// comparison gives the same bits. Exp does not: the C library's long double
// exp is not correctly rounded, and differs from the software Exp (correctly
// rounded on every argument its tests try) in the last bit on about one
// argument in ten, by up to 1.1 units. What holds instead, checked over every
// Single net input below 2^7 (beyond it the result is exactly 0 or 1, or an
// error) by tools/check_logistic.sh, is that the logistic
// 1 / (exp(sum * -1) + 1) rounded to Single is the same in both; that is the
// only place where the trainer uses Exp, so every stored value is the same.

#if DIGIPAT_SOFT_EXTENDED
#include "number/soft_exponential.hpp"
#else
#include "number/hard_extended.hpp"
#endif

#if !DIGIPAT_SOFT_EXTENDED && !defined(DIGIPAT_HAVE_HARD_EXTENDED)
#error "this compiler has no x87 long double: configure with -DDIGIPAT_SOFT_EXTENDED=ON"
#endif

namespace digipat {

#if DIGIPAT_SOFT_EXTENDED
using Extended = SoftExtended;
#else
using Extended = HardExtended;
#endif

}  // namespace digipat
