// The multiply-add, logistic and error-term stores, with exact fast paths in double.
#pragma once

// The trainer stores three shapes of formula nearly all the time: a * b + c of
// three Singles, the logistic 1 / (exp(sum * -1) + 1) of a Single, and the
// error term (1 - out) * out * factor of a unit's output. Each has
// a general path, the formula in Extended rounded once by StoreSingle, and a
// fast path in IEEE double that gives the same Single, the same errors
// included, and falls back to the general path where it could not prove that.
// The fast paths are compiled in only where double arithmetic is IEEE binary64
// evaluated in double itself (FLT_EVAL_METHOD 0: x86-64, aarch64, WebAssembly);
// elsewhere the general paths stand alone.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "number/numeric_rules.hpp"
#include "runtime/bit_cast.hpp"

#if FLT_EVAL_METHOD == 0 && FLT_RADIX == 2 && DBL_MANT_DIG == 53 && DBL_MAX_EXP == 1024 && \
    DBL_MIN_EXP == -1021 && !defined(DIGIPAT_NO_FAST_STORES)
#define DIGIPAT_FAST_STORES 1
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE binary64");
#else
#define DIGIPAT_FAST_STORES 0
#endif

#if defined(__GNUC__)
#define DIGIPAT_FAST_STORE_INLINE [[gnu::always_inline]]
#define DIGIPAT_FAST_STORE_COLD [[gnu::noinline, gnu::cold]]
#else
#define DIGIPAT_FAST_STORE_INLINE
#define DIGIPAT_FAST_STORE_COLD
#endif

namespace digipat {

// The general paths.
inline Single StoreMultiplyAddExtended(Single a, Single b, Single c) {
  return StoreSingle(Extended{a} * Extended{b} + Extended{c});
}
// 1 / (exp(sum * -1) + 1) in Extended, with the limits of ExpWithinLimits.
Extended LogisticExtended(Single sum);
inline Single StoreLogisticExtended(Single sum) { return StoreSingle(LogisticExtended(sum)); }
// (1 - out) * out * factor, the first product formed first; a hidden unit's
// factor is a Single, an output unit's the target minus the output.
inline Single StoreErrorTermExtended(Single out, Extended factor) {
  return StoreSingle((1 - Extended{out}) * Extended{out} * factor);
}
inline Single StoreTargetErrorTermExtended(Single out, Single target) {
  return StoreErrorTermExtended(out, Extended{target} - Extended{out});
}

// How often each fast path has handed its case to the general path since the
// program started; for the benchmarks and tests, never read by the program.
struct FastStoreFallbacks {
  std::uint64_t multiply_add = 0;
  std::uint64_t logistic = 0;
  std::uint64_t error_term = 0;
};
FastStoreFallbacks FastStoreFallbackCounts();

namespace fast_store_detail {

// The general paths once more, out of line and counted: the fast paths' rare
// exits.
DIGIPAT_FAST_STORE_COLD Single MultiplyAddFallback(Single a, Single b, Single c);
DIGIPAT_FAST_STORE_COLD Single LogisticFallback(Single sum);
DIGIPAT_FAST_STORE_COLD Single ErrorTermFallback(Single out, Single factor);
DIGIPAT_FAST_STORE_COLD Single TargetErrorTermFallback(Single out, Single target);

// A double's 53-bit significand holds 29 bits below the last bit of a normal
// Single; a Single midpoint has exactly the top one of them set.
constexpr std::uint64_t kBelowSingleBits = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t kSingleHalfUnit = std::uint64_t{1} << 28;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kSmallestNormalSingle = BitCast<std::uint64_t>(0x1p-126);
// The logistic's guard band around a midpoint, in units of the double result's
// last bit (32 units are 2^-48 to 2^-47 of the result).
constexpr std::uint64_t kLogisticBand = 32;
// Below 2^7 in magnitude, exp of the Single or of its negation is a normal
// double, and the logistic is either exactly 0 or 1 beyond it.
constexpr std::uint32_t kLogisticLimitBits = (127U + 7U) << 23;
// The error term's guard band, in units of the double result's last bit:
// twice the distance that the proof allows between the two results.
constexpr std::uint64_t kErrorTermBand = 4;
// From 2^127 on an error term's store may overflow.
constexpr std::uint64_t kErrorTermLimit = BitCast<std::uint64_t>(0x1p127);

// Whether x + y gave the exact sum: the rounding error of the sum, found
// without error in double (Knuth's two-sum), is zero.
constexpr bool SumIsExact(double x, double y, double sum) {
  const double y_part = sum - x;
  const double x_part = sum - y_part;
  return (x - x_part) + (y - y_part) == 0;
}

// Whether a nonzero double lies below the normal Singles in magnitude.
constexpr bool BelowNormalSingles(std::uint64_t bits) {
  return (bits & ~kSignBit) - 1 < kSmallestNormalSingle - 1;
}

// (1 - out) * out * factor in double, and whether it rounds to a Single as
// the extended formula does (see StoreErrorTerm); `exact` tells that the
// factor was formed without error.
struct DoubleErrorTerm {
  double term;
  bool rounds_alike;
};
DIGIPAT_FAST_STORE_INLINE inline DoubleErrorTerm ErrorTermInDouble(Single out, double factor,
                                                                   bool exact) {
  const double complement = 1.0 - double{out};
  const double term = complement * double{out} * factor;
  const auto bits = BitCast<std::uint64_t>(term);
  // The bits below the Single's last bit, counted from the guard band's lower
  // edge (the midpoint less the band). Unsigned, so that bits below the edge
  // wrap to large counts: a count of at most twice the band is within the band
  // of the midpoint on either side, and one test finds both sides.
  const std::uint64_t above_band_floor =
      (bits & kBelowSingleBits) - kSingleHalfUnit + kErrorTermBand;
  const bool rounds_alike = exact && SumIsExact(1.0, -double{out}, complement) &&
                            above_band_floor > 2 * kErrorTermBand && !BelowNormalSingles(bits) &&
                            (bits & ~kSignBit) < kErrorTermLimit;
  return {term, rounds_alike};
}

}  // namespace fast_store_detail

// StoreSingle(a * b + c) in Extended: the same Single, or "Overflow".
//
// Why the double path is exact: a * b has at most 48 significant bits and an
// exponent within -298..256, so it is exact in double and in Extended. Both
// then round the exact sum s once to nearest: D in double, E in Extended. Take
// the Singles together with 2^128 (beyond which a store overflows); every
// midpoint m between two neighbours of them is a double and an extended value,
// and rounding to Single changes only at such midpoints. D is the double
// nearest s, so no m lies strictly between s and D, and s = m gives D = m:
// unless D is itself a midpoint, s and D round to the same Single. The same
// holds for E, and E = m implies D = m, since the doubles around m are spread
// wider than the extended values. So D rounds as E does unless D is a
// midpoint. When D has a normal Single's midpoint pattern, 1 followed by 28
// zeros below the Single's last bit (the midpoint below 2^128 included), or
// lies between 0 and 2^-126 exclusive, where the Single grid is fixed and the
// pattern differs, an exact D (sums of two Singles often are) is s and E
// alike and still rounds as E does; the fallback is taken when that D is
// inexact. A zero D has the sign that IEEE gives E; a fused multiply-add would
// give D too. A NaN or an infinity among the operands reaches the same
// "Overflow" either way.
DIGIPAT_FAST_STORE_INLINE inline Single StoreMultiplyAdd(Single a, Single b, Single c) {
#if DIGIPAT_FAST_STORES
  namespace detail = fast_store_detail;
  const double product = double{a} * double{b};
  const double sum = product + double{c};
  const auto bits = BitCast<std::uint64_t>(sum);
  if ((bits & detail::kBelowSingleBits) == detail::kSingleHalfUnit ||
      detail::BelowNormalSingles(bits)) [[unlikely]] {
    if (!detail::SumIsExact(product, c, sum)) return detail::MultiplyAddFallback(a, b, c);
  }
  return FiniteSingle(static_cast<Single>(sum));
#else
  return StoreMultiplyAddExtended(a, b, c);
#endif
}

// StoreSingle(1 / (exp(sum * -1) + 1)) in Extended: the same Single, or the
// same error.
//
// Why the double path is exact: for |sum| < 2^7 the double result y is within
// 4.01 of its own last-bit units u of the true logistic L, with exp within
// 1 ulp as the GNU C library documents it, plus the two roundings of + 1 and of /.
// The extended result is within u / 256 of L, even for an exp 2 extended ulps
// off. So y and the extended result lie within 5 u of each other, and when no
// Single midpoint is within 32 u of y, both round to the same Single. The
// fallback is taken for |sum| >= 2^7 (a NaN included), where the limits of
// ExpWithinLimits apply, for y within 32 u of a normal Single's midpoint, and for
// y below 2^-126, where the Single grid is fixed. The result lies in (0, 1]
// and cannot overflow. Every Single below 2^7 is checked against both
// extended implementations by tools/check_logistic.sh.
DIGIPAT_FAST_STORE_INLINE inline Single StoreLogistic(Single sum) {
#if DIGIPAT_FAST_STORES
  namespace detail = fast_store_detail;
  constexpr std::uint32_t kExponentBits = 0x7F800000;
  if ((BitCast<std::uint32_t>(sum) & kExponentBits) >= detail::kLogisticLimitBits) [[unlikely]] {
    return detail::LogisticFallback(sum);
  }
  const double logistic = 1.0 / (std::exp(-double{sum}) + 1.0);
  const auto bits = BitCast<std::uint64_t>(logistic);
  // As in ErrorTermInDouble: counted from the band's lower edge, the bits are
  // inside the band, within 32 u of the midpoint either way, when at most 64.
  const std::uint64_t above_band_floor =
      (bits & detail::kBelowSingleBits) - detail::kSingleHalfUnit + detail::kLogisticBand;
  if (above_band_floor <= 2 * detail::kLogisticBand || bits < detail::kSmallestNormalSingle)
      [[unlikely]] {
    return detail::LogisticFallback(sum);
  }
  return static_cast<Single>(logistic);
#else
  return StoreLogisticExtended(sum);
#endif
}

// StoreSingle((1 - out) * out * factor) in Extended: the same Single, or the
// same error. StoreTargetErrorTerm takes target - out as the factor.
//
// Why the double path is exact: when 1 - out and the factor are exact in
// double (tested, target - out as 1 - out), they are exact in Extended too,
// and the true term T is formed by two products, each rounded once: to 53
// bits in double, D, and to 64 in Extended, E. With |D| from 2^-126 up to
// 2^127 neither product underflows (the first is at least |D| / 2^129) nor
// overflows, so D lies within 2^-53 |T| + u / 2 <= 1.5 u of T, u being the
// last bit of D, and E within u / 512. When no Single midpoint lies within
// 4 u of D, no midpoint lies between D and E or on E, and both round to the
// same Single. The fallback is taken for an inexact difference, for D within
// 4 u of a normal Single's midpoint, below 2^-126 (where the Single grid is
// fixed), and from 2^127 on (where the store may overflow; a NaN or an
// infinity included). A zero D is an exact zero product, signed alike by IEEE
// in both formats.
DIGIPAT_FAST_STORE_INLINE inline Single StoreErrorTerm(Single out, Single factor) {
#if DIGIPAT_FAST_STORES
  namespace detail = fast_store_detail;
  const detail::DoubleErrorTerm fast = detail::ErrorTermInDouble(out, double{factor}, true);
  if (!fast.rounds_alike) [[unlikely]] {
    return detail::ErrorTermFallback(out, factor);
  }
  return static_cast<Single>(fast.term);
#else
  return StoreErrorTermExtended(out, Extended{factor});
#endif
}

DIGIPAT_FAST_STORE_INLINE inline Single StoreTargetErrorTerm(Single out, Single target) {
#if DIGIPAT_FAST_STORES
  namespace detail = fast_store_detail;
  const double factor = double{target} - double{out};
  const detail::DoubleErrorTerm fast =
      detail::ErrorTermInDouble(out, factor, detail::SumIsExact(target, -double{out}, factor));
  if (!fast.rounds_alike) [[unlikely]] {
    return detail::TargetErrorTermFallback(out, target);
  }
  return static_cast<Single>(fast.term);
#else
  return StoreTargetErrorTermExtended(out, target);
#endif
}

}  // namespace digipat

#undef DIGIPAT_FAST_STORE_INLINE
#undef DIGIPAT_FAST_STORE_COLD
