// ReferenceErrorStep and ReferenceSumStep: the steps of the trainer's error sums, as MPFR computes
// them.
#pragma once

#include <gmp.h>
#include <mpfr.h>

namespace digipat::testing {

// (t - o) * (t - o) + e in 64-bit precision, rounded to 24 bits: one step
// of a trainer statement, as MPFR computes it.
inline float ReferenceErrorStep(float target, float output, float error) {
  mpfr_t d;
  mpfr_t sum;
  mpfr_inits2(64, d, sum, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(d, target, MPFR_RNDN);
  mpfr_sub_d(d, d, static_cast<double>(output), MPFR_RNDN);
  mpfr_mul(d, d, d, MPFR_RNDN);
  mpfr_add_d(sum, d, static_cast<double>(error), MPFR_RNDN);
  const float stored = mpfr_get_flt(sum, MPFR_RNDN);
  mpfr_clears(d, sum, static_cast<mpfr_ptr>(nullptr));
  return stored;
}

// error + sum in 64-bit precision, rounded to 24 bits.
inline float ReferenceSumStep(float error, float sum) {
  mpfr_t total;
  mpfr_init2(total, 64);
  mpfr_set_flt(total, error, MPFR_RNDN);
  mpfr_add_d(total, total, static_cast<double>(sum), MPFR_RNDN);
  const float stored = mpfr_get_flt(total, MPFR_RNDN);
  mpfr_clear(total);
  return stored;
}

}  // namespace digipat::testing
