// SoftExtended: the extended format in integer arithmetic.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "number/extended_bits.hpp"
#include "number/wide_integer.hpp"
#include "runtime/bit_cast.hpp"

namespace digipat {

// The fast paths are forced inline and the special cases kept out of line, so
// that the code of an expression stays short and straight.
#if defined(__GNUC__)
#define DIGIPAT_EXTENDED_INLINE [[gnu::always_inline]]
#define DIGIPAT_EXTENDED_COLD [[gnu::noinline, gnu::cold]]
#else
#define DIGIPAT_EXTENDED_INLINE
#define DIGIPAT_EXTENDED_COLD
#endif

namespace extended_detail {

// The layouts of the narrower IEEE binary formats an extended value converts
// to and from; kPrecision counts the hidden bit.
struct Binary32 {
  static constexpr int kPrecision = 24;
  static constexpr int kBias = 127;
  static constexpr int kTotalBits = 32;
};
struct Binary64 {
  static constexpr int kPrecision = 53;
  static constexpr int kBias = 1023;
  static constexpr int kTotalBits = 64;
};

}  // namespace extended_detail

// The x87 80-bit extended format with precision control at 64 bits, in
// integer arithmetic: every result is the one the x87 unit gives, bit for bit,
// on any processor. Rounding is always to nearest with ties to even; results
// too small for a normal value are extended subnormals (gradual underflow);
// results too large are infinities. Only canonical encodings are handled
// (no pseudo-denormals, unnormals or pseudo-infinities).
class SoftExtended {
 public:
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  constexpr SoftExtended() = default;
  // Exact conversions; NaNs keep their payload and become quiet.
  constexpr SoftExtended(float value);
  constexpr SoftExtended(double value);
  constexpr SoftExtended(int value) : SoftExtended(static_cast<long long>(value)) {}
  constexpr SoftExtended(unsigned value) : SoftExtended(static_cast<unsigned long long>(value)) {}
  // long and long long are distinct types even where they have the same size;
  // without both, std::int64_t would be ambiguous on one platform or another.
  constexpr SoftExtended(long value) : SoftExtended(static_cast<long long>(value)) {}
  constexpr SoftExtended(unsigned long value)
      : SoftExtended(static_cast<unsigned long long>(value)) {}
  constexpr SoftExtended(long long value)
      : SoftExtended(FromScaledInteger(value < 0, Magnitude(value), 0)) {}
  constexpr SoftExtended(unsigned long long value)
      : SoftExtended(FromScaledInteger(false, value, 0)) {}

  // significand x 2^exponent, which must be a normal value; for building
  // constants at compile time.
  static constexpr SoftExtended Scaled(std::uint64_t significand, int exponent) {
    return FromScaledInteger(false, significand, exponent);
  }
  static constexpr SoftExtended FromBits(ExtendedBits bits) {
    return Pack(bits.sign, bits.exponent & kExtendedMaxExponent, bits.significand);
  }
  constexpr ExtendedBits Bits() const {
    return {Sign(), static_cast<std::uint16_t>(Exponent()), significand_};
  }

  // Correctly rounded to nearest, ties to even, with subnormals and overflow to
  // an infinity; a NaN gives a quiet NaN.
  constexpr explicit operator float() const;
  constexpr explicit operator double() const;

  constexpr bool IsNaN() const {
    return Exponent() == kExtendedMaxExponent && (significand_ << 1) != 0;
  }
  constexpr bool IsInfinite() const {
    return Exponent() == kExtendedMaxExponent && (significand_ << 1) == 0;
  }
  constexpr bool IsFinite() const { return Exponent() != kExtendedMaxExponent; }

  DIGIPAT_EXTENDED_INLINE friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return AddSigned(a, b, b.Sign());
  }
  DIGIPAT_EXTENDED_INLINE friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return AddSigned(a, b, !b.Sign());
  }
  DIGIPAT_EXTENDED_INLINE friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    const bool sign = a.Sign() != b.Sign();
    if (BothNormal(a, b)) [[likely]] {
      return MultiplySignificands(sign, Sum(a.Exponent(), b.Exponent()) - kExtendedBias + 1,
                                  a.significand_, b.significand_);
    }
    // A zero and a normal value are common enough to stay inline.
    if ((a.IsZero() && IsNormal(b)) || (b.IsZero() && IsNormal(a))) return Zero(sign);
    return MultiplySpecial(a, b);
  }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    const bool sign = a.Sign() != b.Sign();
    if (BothNormal(a, b)) [[likely]] {
      return DivideSignificands(sign, Difference(a.Exponent(), b.Exponent()) + kExtendedBias,
                                a.significand_, b.significand_);
    }
    return DivideSpecial(a, b);
  }
  constexpr SoftExtended operator-() const {
    SoftExtended negated = *this;
    negated.sign_exponent_ ^= kSignBit;
    return negated;
  }
  constexpr SoftExtended& operator+=(SoftExtended other) { return *this = *this + other; }
  constexpr SoftExtended& operator-=(SoftExtended other) { return *this = *this - other; }
  constexpr SoftExtended& operator*=(SoftExtended other) { return *this = *this * other; }
  constexpr SoftExtended& operator/=(SoftExtended other) { return *this = *this / other; }

  // IEEE comparisons: a NaN is unordered with everything, -0 equals +0.
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return false;
    return (a.sign_exponent_ == b.sign_exponent_ && a.significand_ == b.significand_) ||
           (a.IsZero() && b.IsZero());
  }
  friend constexpr bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
  friend constexpr bool operator<(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return false;
    if (a.Sign() != b.Sign()) return a.Sign() && !(a.IsZero() && b.IsZero());
    return a.Sign() ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
  }
  friend constexpr bool operator<=(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return false;
    if (a.Sign() != b.Sign()) return a.Sign() || (a.IsZero() && b.IsZero());
    return a.Sign() ? !MagnitudeLess(a, b) : !MagnitudeLess(b, a);
  }
  friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

  // The exponential, in number/soft_exponential.hpp, rounds through RoundPack.
  friend constexpr SoftExtended Exp(SoftExtended x);

 private:
  using Wide = extended_detail::Wide;
  static constexpr std::uint32_t kSignBit = 0x80000000;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

  // A finite value with its significand shifted so the integer bit is set; the
  // exponent of a subnormal becomes 0 or negative.
  struct Normalized {
    std::int32_t exponent;
    std::uint64_t significand;
  };

  constexpr bool Sign() const { return (sign_exponent_ >> 31) != 0; }
  constexpr std::uint32_t Exponent() const { return sign_exponent_ & kExtendedMaxExponent; }
  constexpr bool IsZero() const { return Exponent() == 0 && significand_ == 0; }
  constexpr Normalized Normalize() const {
    if (Exponent() != 0) return {static_cast<std::int32_t>(Exponent()), significand_};
    const int shift = std::countl_zero(significand_);
    return {1 - shift, significand_ << shift};
  }

  static constexpr std::int32_t Sum(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a + b);
  }
  static constexpr std::int32_t Difference(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b);
  }
  // Exponent 0 wraps around, so one comparison rules out zeros, subnormals,
  // infinities and NaNs.
  static constexpr bool IsNormal(SoftExtended a) {
    return a.Exponent() - 1 < kExtendedMaxExponent - 1;
  }
  static constexpr bool BothNormal(SoftExtended a, SoftExtended b) {
    const bool a_normal = IsNormal(a);
    const bool b_normal = IsNormal(b);
    // Both tests are made, with no branch between them.
    return (static_cast<unsigned>(a_normal) & static_cast<unsigned>(b_normal)) != 0;
  }
  static constexpr bool MagnitudeLess(SoftExtended a, SoftExtended b) {
    return a.Exponent() < b.Exponent() ||
           (a.Exponent() == b.Exponent() && a.significand_ < b.significand_);
  }
  static constexpr unsigned long long Magnitude(long long value) {
    const auto bits = static_cast<unsigned long long>(value);
    return value < 0 ? 0 - bits : bits;
  }

  static constexpr SoftExtended Pack(bool sign, std::uint32_t exponent, std::uint64_t significand) {
    SoftExtended packed;
    packed.sign_exponent_ = (static_cast<std::uint32_t>(sign) << 31) | exponent;
    packed.significand_ = significand;
    return packed;
  }
  static constexpr SoftExtended Zero(bool sign) { return Pack(sign, 0, 0); }
  static constexpr SoftExtended Infinity(bool sign) {
    return Pack(sign, kExtendedMaxExponent, kIntegerBit);
  }
  // The result of an invalid operation.
  static constexpr SoftExtended DefaultNaN() {
    return Pack(true, kExtendedMaxExponent, kIntegerBit | kQuietBit);
  }
  // A NaN operand comes back quiet; of two, the larger significand wins.
  static constexpr SoftExtended PropagateNaN(SoftExtended a, SoftExtended b) {
    const SoftExtended chosen =
        !a.IsNaN() ? b : (!b.IsNaN() || a.significand_ >= b.significand_ ? a : b);
    return Pack(chosen.Sign(), kExtendedMaxExponent, chosen.significand_ | kQuietBit);
  }

  // sign * magnitude * 2^scale, exactly.
  static constexpr SoftExtended FromScaledInteger(bool sign, std::uint64_t magnitude, int scale) {
    if (magnitude == 0) return Zero(sign);
    const int shift = std::countl_zero(magnitude);
    return Pack(sign, static_cast<std::uint32_t>(scale - shift + kExtendedBias + 63),
                magnitude << shift);
  }

  // Subnormals, infinities and NaNs of the narrower format.
  template <typename Format>
  DIGIPAT_EXTENDED_COLD static constexpr SoftExtended FromNarrowSpecial(bool sign,
                                                                        std::uint32_t exponent,
                                                                        std::uint64_t fraction) {
    const int fraction_bits = Format::kPrecision - 1;
    if (exponent != 0) {
      if (fraction == 0) return Infinity(sign);
      return Pack(sign, kExtendedMaxExponent,
                  kIntegerBit | kQuietBit | (fraction << (63 - fraction_bits)));
    }
    return FromScaledInteger(sign, fraction, 1 - Format::kBias - fraction_bits);
  }

  template <typename Format>
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended FromNarrow(std::uint64_t bits) {
    const int fraction_bits = Format::kPrecision - 1;
    const auto max_exponent = static_cast<std::uint32_t>(Format::kBias * 2 + 1);
    const auto exponent = static_cast<std::uint32_t>(bits >> fraction_bits) & max_exponent;
    const auto sign = static_cast<std::uint32_t>(bits >> (Format::kTotalBits - 1)) << 31;
    SoftExtended widened;
    if (exponent - 1 < max_exponent - 1) [[likely]] {
      // The integer bit goes over the lowest exponent bit; the others fall
      // off the top.
      widened.significand_ = (bits | (std::uint64_t{1} << fraction_bits)) << (63 - fraction_bits);
      widened.sign_exponent_ =
          sign | (exponent + static_cast<std::uint32_t>(kExtendedBias - Format::kBias));
      return widened;
    }
    if ((bits << (65 - Format::kTotalBits)) == 0) {
      widened.sign_exponent_ = sign;
      return widened;
    }
    return FromNarrowSpecial<Format>(sign != 0, exponent,
                                     bits & ((std::uint64_t{1} << fraction_bits) - 1));
  }
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended FromBinary32(float value) {
    return FromNarrow<extended_detail::Binary32>(BitCast<std::uint32_t>(value));
  }
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended FromBinary64(double value) {
    return FromNarrow<extended_detail::Binary64>(BitCast<std::uint64_t>(value));
  }
  // Infinities, NaNs, and what lies beyond or below the normal range.
  template <typename Format>
  DIGIPAT_EXTENDED_COLD static constexpr std::uint64_t NarrowBitsOutOfRange(SoftExtended x) {
    const int fraction_bits = Format::kPrecision - 1;
    const std::uint64_t sign_bit = static_cast<std::uint64_t>(x.Sign()) << (Format::kTotalBits - 1);
    const std::uint64_t max_exponent = (static_cast<std::uint64_t>(Format::kBias) * 2) + 1;
    const std::uint64_t infinity = sign_bit | (max_exponent << fraction_bits);
    if (x.IsNaN()) {
      const std::uint64_t quiet = std::uint64_t{1} << (fraction_bits - 1);
      return infinity | quiet | ((x.significand_ << 1) >> (64 - fraction_bits));
    }
    // An extended subnormal lies far below half the smallest subnormal of
    // either narrower format.
    if (x.Exponent() == 0) return sign_bit;
    const std::int32_t exponent =
        static_cast<std::int32_t>(x.Exponent()) - kExtendedBias + Format::kBias;
    if (exponent > 0) return infinity;
    // A subnormal of the narrower format: rounding up into the integer bit
    // gives its smallest normal value.
    const std::uint64_t significand =
        extended_detail::ShiftRightJam64(x.significand_, static_cast<std::uint32_t>(1 - exponent));
    const std::uint64_t kept = significand >> (64 - Format::kPrecision);
    return sign_bit | (kept + RoundIncrement(kept, significand << Format::kPrecision));
  }

  // The bit pattern of the nearest value of the narrower format.
  template <typename Format>
  DIGIPAT_EXTENDED_INLINE static constexpr std::uint64_t NarrowBits(SoftExtended x) {
    const int fraction_bits = Format::kPrecision - 1;
    const int dropped = 64 - Format::kPrecision;
    const std::int32_t exponent =
        static_cast<std::int32_t>(x.Exponent()) - kExtendedBias + Format::kBias;
    const auto max_exponent = static_cast<std::int32_t>(Format::kBias * 2 + 1);
    const std::uint64_t sign_bit = static_cast<std::uint64_t>(x.Sign()) << (Format::kTotalBits - 1);
    if (static_cast<std::uint32_t>(exponent - 1) < static_cast<std::uint32_t>(max_exponent - 1))
        [[likely]] {
      // The integer bit adds into the exponent field, so a carry out of the
      // significand moves up a binade, or to infinity, by itself.
      const std::uint64_t kept = x.significand_ >> dropped;
      const std::uint64_t rounded =
          kept + RoundIncrement(kept, x.significand_ << Format::kPrecision);
      return sign_bit | ((static_cast<std::uint64_t>(exponent - 1) << fraction_bits) + rounded);
    }
    return NarrowBitsOutOfRange<Format>(x);
  }

  // 1 when the bits below the significand call for rounding it up: above half,
  // or exactly half with an odd significand. That is the carry out of
  // extra + (half - 1) + the lowest bit.
  static constexpr std::uint64_t RoundIncrement(std::uint64_t significand, std::uint64_t extra) {
    const std::uint64_t sum = extra + ((kHalf - 1) + (significand & 1));
    return static_cast<std::uint64_t>(sum < extra);
  }

  // The one place where a result is rounded to 64 bits and packed. The value is
  // (significand + extra / 2^64) * 2^(exponent - bias - 63), with the integer
  // bit of significand set and the lowest bit of extra set for any inexact
  // tail below it.
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended RoundPack(bool sign, std::int32_t exponent,
                                                                  std::uint64_t significand,
                                                                  std::uint64_t extra) {
    if (static_cast<std::uint32_t>(exponent - 1) >= kExtendedMaxExponent - 1) [[unlikely]] {
      return RoundPackOutOfRange(sign, exponent, significand, extra);
    }
    const std::uint64_t increment = RoundIncrement(significand, extra);
    const std::uint64_t rounded = significand + increment;
    if (rounded < increment) [[unlikely]] {
      // A carry out of the top: the next power of two, which at the top of
      // the range is the encoding of infinity.
      return Pack(sign, static_cast<std::uint32_t>(exponent) + 1, kIntegerBit);
    }
    return Pack(sign, static_cast<std::uint32_t>(exponent), rounded);
  }
  DIGIPAT_EXTENDED_COLD static constexpr SoftExtended RoundPackOutOfRange(bool sign,
                                                                          std::int32_t exponent,
                                                                          std::uint64_t significand,
                                                                          std::uint64_t extra) {
    if (exponent > 0) return Infinity(sign);
    // Denormalise first, then round once on the subnormal grid. Rounding up
    // into the integer bit gives the smallest normal value.
    const Wide shifted = extended_detail::ShiftRightJam({significand, extra},
                                                        static_cast<std::uint32_t>(1 - exponent));
    const std::uint64_t rounded = shifted.hi + RoundIncrement(shifted.hi, shifted.lo);
    return Pack(sign, static_cast<std::uint32_t>(rounded >> 63), rounded);
  }
  // Shifts a nonzero 128-bit significand up to the integer bit first.
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended NormalizeRoundPack(bool sign,
                                                                           std::int32_t exponent,
                                                                           Wide value) {
    if (value.hi == 0) {
      value = {value.lo, 0};
      exponent -= 64;
    }
    const int shift = std::countl_zero(value.hi);
    value = {(value.hi << shift) | ((value.lo >> 1) >> (63 - shift)), value.lo << shift};
    return RoundPack(sign, exponent - shift, value.hi, value.lo);
  }

  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended AddSigned(SoftExtended a, SoftExtended b,
                                                                  bool sign_b) {
    if (BothNormal(a, b)) [[likely]] {
      const auto exponent_a = static_cast<std::int32_t>(a.Exponent());
      const auto exponent_b = static_cast<std::int32_t>(b.Exponent());
      if (a.Sign() == sign_b) {
        return AddMagnitudes(a.Sign(), exponent_a, a.significand_, exponent_b, b.significand_);
      }
      return SubtractMagnitudes(a.Sign(), exponent_a, a.significand_, exponent_b, b.significand_);
    }
    // A zero and a normal value are common enough to stay inline.
    if (a.IsZero() && IsNormal(b)) return Pack(sign_b, b.Exponent(), b.significand_);
    if (b.IsZero() && IsNormal(a)) return a;
    return AddSpecial(a, b, sign_b);
  }
  // significand / 2^distance as a 128-bit number, jammed.
  DIGIPAT_EXTENDED_INLINE static constexpr Wide Align(std::uint64_t significand,
                                                      std::uint32_t distance) {
    if (distance < 64) [[likely]] {
      // significand << (64 - distance), also for a distance of 0.
      return {significand >> distance, (significand << 1) << (63 - distance)};
    }
    return extended_detail::ShiftRightJam({significand, 0}, distance);
  }
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended AddMagnitudes(bool sign,
                                                                      std::int32_t exponent_a,
                                                                      std::uint64_t significand_a,
                                                                      std::int32_t exponent_b,
                                                                      std::uint64_t significand_b) {
    if (exponent_a < exponent_b) {
      std::swap(exponent_a, exponent_b);
      std::swap(significand_a, significand_b);
    }
    const Wide aligned = Align(significand_b, static_cast<std::uint32_t>(exponent_a - exponent_b));
    std::uint64_t sum = significand_a + aligned.hi;
    std::uint64_t extra = aligned.lo;
    if (sum < significand_a) {
      extra = (sum << 63) | (extra >> 1) | (extra & 1);
      sum = (sum >> 1) | kIntegerBit;
      ++exponent_a;
    }
    return RoundPack(sign, exponent_a, sum, extra);
  }
  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended SubtractMagnitudes(
      bool sign, std::int32_t exponent_a, std::uint64_t significand_a, std::int32_t exponent_b,
      std::uint64_t significand_b) {
    if (exponent_a < exponent_b || (exponent_a == exponent_b && significand_a < significand_b)) {
      std::swap(exponent_a, exponent_b);
      std::swap(significand_a, significand_b);
      sign = !sign;
    }
    // The jammed bit keeps the difference odd below the rounding position, so
    // it rounds as the exact difference would.
    const Wide aligned = Align(significand_b, static_cast<std::uint32_t>(exponent_a - exponent_b));
    const Wide difference = extended_detail::Subtract({significand_a, 0}, aligned);
    if ((difference.hi | difference.lo) == 0) return Zero(false);  // x - x is +0
    return NormalizeRoundPack(sign, exponent_a, difference);
  }
  DIGIPAT_EXTENDED_COLD static constexpr SoftExtended AddSpecial(SoftExtended a, SoftExtended b,
                                                                 bool sign_b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    if (a.IsInfinite()) return b.IsInfinite() && a.Sign() != sign_b ? DefaultNaN() : a;
    if (b.IsInfinite()) return Infinity(sign_b);
    if (a.IsZero()) {
      if (b.IsZero()) return Zero(a.Sign() && sign_b);
      return Pack(sign_b, b.Exponent(), b.significand_);
    }
    if (b.IsZero()) return a;
    const Normalized na = a.Normalize();
    const Normalized nb = b.Normalize();
    if (a.Sign() == sign_b) {
      return AddMagnitudes(a.Sign(), na.exponent, na.significand, nb.exponent, nb.significand);
    }
    return SubtractMagnitudes(a.Sign(), na.exponent, na.significand, nb.exponent, nb.significand);
  }

  DIGIPAT_EXTENDED_INLINE static constexpr SoftExtended MultiplySignificands(
      bool sign, std::int32_t exponent, std::uint64_t significand_a, std::uint64_t significand_b) {
    const Wide product = extended_detail::Multiply64(significand_a, significand_b);
    // The product of two significands in [1, 2) lies in [1, 4): shift by one
    // when it is below 2.
    const std::uint64_t shift = (product.hi >> 63) ^ 1;
    const std::uint64_t hi = (product.hi << shift) | ((product.lo >> 63) & shift);
    return RoundPack(sign, exponent - static_cast<std::int32_t>(shift), hi, product.lo << shift);
  }
  DIGIPAT_EXTENDED_COLD static constexpr SoftExtended MultiplySpecial(SoftExtended a,
                                                                      SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool sign = a.Sign() != b.Sign();
    if (a.IsInfinite() || b.IsInfinite()) {
      return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(sign);
    }
    if (a.IsZero() || b.IsZero()) return Zero(sign);
    const Normalized na = a.Normalize();
    const Normalized nb = b.Normalize();
    return MultiplySignificands(sign, na.exponent + nb.exponent - kExtendedBias + 1, na.significand,
                                nb.significand);
  }

  // exponent is that of a quotient in [1, 2); significands below the divisor's
  // give one in [1/2, 1), which is shifted up a place.
  static constexpr SoftExtended DivideSignificands(bool sign, std::int32_t exponent,
                                                   std::uint64_t dividend, std::uint64_t divisor) {
    const bool at_least_one = dividend >= divisor;
    const Wide numerator = at_least_one ? Wide{dividend >> 1, dividend << 63} : Wide{dividend, 0};
    const extended_detail::Quotient division = extended_detail::DivideWide(numerator, divisor);
    // Only where the remainder lies against half the divisor matters.
    const std::uint64_t remainder = division.remainder;
    std::uint64_t extra = 0;
    if (remainder != 0) {
      const std::uint64_t other = divisor - remainder;
      extra = remainder < other ? 1 : (remainder == other ? kHalf : kHalf | 1);
    }
    return RoundPack(sign, exponent - (at_least_one ? 0 : 1), division.quotient, extra);
  }
  DIGIPAT_EXTENDED_COLD static constexpr SoftExtended DivideSpecial(SoftExtended a,
                                                                    SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool sign = a.Sign() != b.Sign();
    if (a.IsInfinite()) return b.IsInfinite() ? DefaultNaN() : Infinity(sign);
    if (b.IsInfinite()) return Zero(sign);
    if (b.IsZero()) return a.IsZero() ? DefaultNaN() : Infinity(sign);
    if (a.IsZero()) return Zero(sign);
    const Normalized na = a.Normalize();
    const Normalized nb = b.Normalize();
    return DivideSignificands(sign, na.exponent - nb.exponent + kExtendedBias, na.significand,
                              nb.significand);
  }

  std::uint64_t significand_ = 0;
  // The sign in bit 31, the biased exponent in the low 15 bits.
  std::uint32_t sign_exponent_ = 0;
};

// Defined after the class, where the conversion templates are complete: some
// compilers cannot evaluate a member template at compile time from inside the
// class before its definition.
constexpr SoftExtended::SoftExtended(float value) : SoftExtended(FromBinary32(value)) {}
constexpr SoftExtended::SoftExtended(double value) : SoftExtended(FromBinary64(value)) {}
constexpr SoftExtended::operator float() const {
  return BitCast<float>(static_cast<std::uint32_t>(NarrowBits<extended_detail::Binary32>(*this)));
}
constexpr SoftExtended::operator double() const {
  return BitCast<double>(NarrowBits<extended_detail::Binary64>(*this));
}

}  // namespace digipat

#undef DIGIPAT_EXTENDED_INLINE
#undef DIGIPAT_EXTENDED_COLD
