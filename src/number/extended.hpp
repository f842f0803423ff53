// Extended: the type of every formula, chosen when the build is configured.
#pragma once

// Extended: the type in which every formula is evaluated, with a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
// The build selects the hardware x87 format where the compiler has it, and
// the software one elsewhere or when DIGIPAT_SOFT_EXTENDED is set; both give
// the same values bit for bit.

#if DIGIPAT_SOFT_EXTENDED
#include "number/soft_extended.hpp"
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
