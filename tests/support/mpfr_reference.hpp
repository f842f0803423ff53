// Exact MPFR references for extended values.
#pragma once

// Exact references for the extended format, computed with MPFR: values
// rounded once to a 64-bit significand within the extended exponent range,
// subnormals included.

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>

#include "number/extended_bits.hpp"

namespace digipat {

// The extended range in MPFR's terms (value = m x 2^e, 0.5 <= m < 1): the
// smallest subnormal 2^-16445 has e = -16444, the largest finite value e = 16384.
class ExtendedRange {
 public:
  ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(2 - kExtendedBias - (kExtendedSignificandBits - 1));
    mpfr_set_emax(kExtendedBias + 1);
  }
  ~ExtendedRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  ExtendedRange(const ExtendedRange&) = delete;
  ExtendedRange& operator=(const ExtendedRange&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

// The fields of a 64-bit-precision MPFR value that already lies in the
// extended range (see RoundToExtendedRange).
inline ExtendedBits BitsOfMpfr(mpfr_srcptr value) {
  ExtendedBits bits;
  bits.sign = mpfr_signbit(value) != 0;
  if (mpfr_nan_p(value)) {
    bits.exponent = kExtendedMaxExponent;
    bits.significand = 0xC000000000000000ULL;
    return bits;
  }
  if (mpfr_inf_p(value)) {
    bits.exponent = kExtendedMaxExponent;
    bits.significand = 0x8000000000000000ULL;
    return bits;
  }
  if (mpfr_zero_p(value)) return bits;
  mpz_t integer;
  mpz_init(integer);
  const mpfr_exp_t exponent = mpfr_get_z_2exp(integer, value);  // value = integer x 2^exponent
  mpz_abs(integer, integer);
  // Normalise the integer to 64 bits.
  const auto width = static_cast<long>(mpz_sizeinbase(integer, 2));
  long scale = exponent + width - 64;
  if (width < 64) {
    mpz_mul_2exp(integer, integer, static_cast<mp_bitcnt_t>(64 - width));
  } else if (width > 64) {
    mpz_fdiv_q_2exp(integer, integer, static_cast<mp_bitcnt_t>(width - 64));
  }
  long biased = scale + 63 + kExtendedBias;
  if (biased <= 0) {  // subnormal: exponent field 0 holds 2^-16382 x 0.significand x 2
    mpz_fdiv_q_2exp(integer, integer, static_cast<mp_bitcnt_t>(1 - biased));
    biased = 0;
  }
  std::uint64_t significand = 0;
  mpz_export(&significand, nullptr, -1, sizeof significand, 0, 0, integer);
  mpz_clear(integer);
  bits.exponent = static_cast<std::uint16_t>(biased);
  bits.significand = significand;
  return bits;
}

// Rounds `value` (set with inexact flag `ternary`) into the extended range,
// with subnormals; call inside an ExtendedRange on a 64-bit variable.
inline void RoundToExtendedRange(mpfr_ptr value, int ternary) {
  ternary = mpfr_check_range(value, ternary, MPFR_RNDN);
  mpfr_subnormalize(value, ternary, MPFR_RNDN);
}

// Decimal text read correctly rounded to the extended format.
inline ExtendedBits DecimalToExtendedBits(const char* text) {
  const ExtendedRange range;
  mpfr_t value;
  mpfr_init2(value, 64);
  RoundToExtendedRange(value, mpfr_strtofr(value, text, nullptr, 10, MPFR_RNDN));
  const ExtendedBits bits = BitsOfMpfr(value);
  mpfr_clear(value);
  return bits;
}

}  // namespace digipat
