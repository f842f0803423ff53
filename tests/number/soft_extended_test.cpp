// Tests of the software extended type against MPFR and the hardware type.
// The arithmetic is measured against MPFR, which is not built for WebAssembly.
#if defined(__EMSCRIPTEN__)
#include <gtest/gtest.h>

// Measures the software extended type and its exponential against MPFR and, where
// DIGIPAT_X87_REFERENCE is defined, the hardware type; under WebAssembly one skipped test takes
// the place of all this. SetMpfr carries operands into MPFR exactly, and ReadMpfr turns a rounded
// answer back into sign, exponent and significand for a comparison of bits. DifferentialCheck does
// this for the four operations on operands from NotableValues and OperandSource, while ExpAccuracy
// measures Exp against a 200-bit value. Tables of fixed cases pin down ties, signed zeros,
// subnormals and overflow. The random engines have fixed seeds, so each draw depends on the draws
// before it.
TEST(SoftExtended, AgainstMpfr) {
  GTEST_SKIP() << "MPFR, the exact reference, is not built for WebAssembly";
}
#else
#include "number/soft_extended.hpp"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mpfr_reference.hpp"
#include "number/hard_extended.hpp"
#include "number/soft_exponential.hpp"
#include "runtime/bit_cast.hpp"

// Where the compiler has the x87 format, the hardware implementation serves
// as a second reference beside MPFR; elsewhere only MPFR is.
#ifdef DIGIPAT_HAVE_HARD_EXTENDED
#define DIGIPAT_X87_REFERENCE 1
#endif

namespace digipat {
namespace {

// A biased exponent e from 1 to kTopExponent - 1 scales by 2^(e - kBias). Exponent 0 holds zeros
// and subnormals, and kTopExponent holds infinities and NaNs.
constexpr std::uint16_t kBias = kExtendedBias;
constexpr std::uint16_t kTopExponent = kExtendedMaxExponent;
// The format stores its leading one explicitly as bit 63: normal numbers have this bit set,
// subnormals have it clear.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Nothing is rounded or normalised here, so the caller must pass a consistent encoding: bit 63 set
// for an exponent of 1 or more, clear for exponent 0.
constexpr SoftExtended Ext(bool sign, std::uint16_t exponent, std::uint64_t significand) {
  return SoftExtended::FromBits({sign, exponent, significand});
}
// 2^e for e in the normal range.
constexpr SoftExtended Power(int e) {
  // A significand of kTop alone means 1.0, so the exponent carries the whole value. The normal
  // range for e is -16382 to 16383; beyond it the biased exponent would mean something else.
  return Ext(false, static_cast<std::uint16_t>(kBias + e), kTop);
}
// (1 + ulps 2^-63) 2^e.
constexpr SoftExtended PowerPlusUlps(int e, std::uint64_t ulps) {
  // ulps must stay below 2^63 or the sum wraps. With ulps = kTop >> 1, which is 2^62 units of
  // 2^-63, the value is 1.5 times 2^e.
  return Ext(false, static_cast<std::uint16_t>(kBias + e), kTop + ulps);
}

constexpr SoftExtended kOne = Power(0);
// (2 - 2^-63) 2^16383: the next step up in size is infinity.
constexpr SoftExtended kMax = Ext(false, kTopExponent - 1, kAllOnes);
constexpr SoftExtended kMinNormal = Ext(false, 1, kTop);
// 2^-16445, the unit in which all subnormals are counted.
constexpr SoftExtended kMinSubnormal = Ext(false, 0, 1);
constexpr SoftExtended kMaxSubnormal = Ext(false, 0, kTop - 1);
constexpr SoftExtended kInfinity = Ext(false, kTopExponent, kTop);
// The sign is set and the top two significand bits are ones, the pattern an invalid operation must
// produce; the arithmetic table checks that separately.
constexpr SoftExtended kNaN = Ext(true, kTopExponent, kTop | (kTop >> 1));
constexpr SoftExtended kZero = Ext(false, 0, 0);
constexpr SoftExtended kNegativeZero = Ext(true, 0, 0);

// Stricter than operator==, which treats -0 and +0 as equal and a NaN as different from itself.
// Tests of signed zeros and of NaN patterns need the bits.
bool SameBits(SoftExtended a, SoftExtended b) {
  const ExtendedBits x = a.Bits();
  const ExtendedBits y = b.Bits();
  return x.sign == y.sign && x.exponent == y.exponent && x.significand == y.significand;
}

// A NaN result matches any NaN; everything else bit for bit.
bool SameResult(SoftExtended got, SoftExtended want) {
  return want.IsNaN() ? got.IsNaN() : SameBits(got, want);
}

// The hexadecimal fields come first because the double in parentheses can hide the difference:
// neighbouring extended values often round to the same double, and values beyond its range print
// as infinity or zero.
std::string Describe(SoftExtended x) {
  const ExtendedBits bits = x.Bits();
  std::ostringstream text;
  text << (bits.sign ? '-' : '+') << std::hex << std::uppercase << std::setfill('0') << std::setw(4)
       << bits.exponent << ':' << std::setw(16) << bits.significand << std::dec << " ("
       << std::setprecision(21) << static_cast<double>(x) << ')';
  return text.str();
}

// Nine significant digits are enough to tell any two floats apart; the bits also show the sign of
// a zero and the payload of a NaN.
std::string DescribeFloat(float value) {
  std::ostringstream text;
  text << std::hex << std::setfill('0') << std::setw(8) << BitCast<std::uint32_t>(value) << std::dec
       << " (" << std::setprecision(9) << value << ')';
  return text.str();
}

// ---------------------------------------------------------------------------
// MPFR as the reference: 64-bit precision in the extended exponent range.

class MpfrNumber {
 public:
  // The default of 64 bits equals the significand width of the format, so a result rounds exactly
  // where the extended type would round it.
  explicit MpfrNumber(mpfr_prec_t precision = 64) { mpfr_init2(value_, precision); }
  ~MpfrNumber() { mpfr_clear(value_); }
  // The object owns the storage behind value_. A copy would share it and clear it twice, so
  // copying is ruled out.
  MpfrNumber(const MpfrNumber&) = delete;
  MpfrNumber& operator=(const MpfrNumber&) = delete;
  // Lends the number for reading or writing; the pointer is good only while this object lives.
  mpfr_ptr Get() { return value_; }

 private:
  mpfr_t value_;
};

// Sets out (at least 64 bits of precision) to x exactly.
void SetMpfr(mpfr_ptr out, SoftExtended x) {
  const ExtendedBits bits = x.Bits();
  const int sign = bits.sign ? -1 : 1;
  if (x.IsNaN()) {
    mpfr_set_nan(out);
  } else if (x.IsInfinite()) {
    mpfr_set_inf(out, sign);
  } else if (bits.significand == 0) {
    mpfr_set_zero(out, sign);
  } else {
    // The significand goes in as two 32-bit halves because unsigned long is only 32 bits wide on
    // some platforms. With 64 bits of precision none of these steps rounds.
    mpfr_set_ui(out, static_cast<unsigned long>(bits.significand >> 32), MPFR_RNDN);
    mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
    mpfr_add_ui(out, out, static_cast<unsigned long>(bits.significand & 0xFFFFFFFF), MPFR_RNDN);
    // Subnormals share the scale of biased exponent 1, hence the max. The smallest one has
    // significand 1 and exponent 1 - 16383 - 63 = -16445.
    const int exponent = std::max<int>(bits.exponent, 1) - kBias - 63;
    mpfr_mul_2si(out, out, exponent, MPFR_RNDN);
    // The sign comes last, since the significand was built as an unsigned magnitude.
    if (bits.sign) mpfr_neg(out, out, MPFR_RNDN);
  }
}

// The extended value of a number that is one exactly.
SoftExtended ReadMpfr(mpfr_srcptr value) {
  // The sign and payload of a NaN are not carried over, which is why SameResult accepts any NaN
  // where a NaN is wanted.
  if (mpfr_nan_p(value)) return kNaN;
  const bool sign = mpfr_signbit(value) != 0;
  if (mpfr_inf_p(value)) return Ext(sign, kTopExponent, kTop);
  if (mpfr_zero_p(value)) return Ext(sign, 0, 0);
  // |value| lies in [2^scale, 2^(scale + 1)).
  const long scale = static_cast<long>(mpfr_get_exp(value)) - 1;
  // A scale below -16382 would give a biased exponent under 1; it is clamped to 0, which marks the
  // value as subnormal.
  const long biased = std::max(scale + kBias, 0L);
  // The weight of the lowest significand bit. For 1.5 it is 2^-63; for any subnormal it stays at
  // 2^-16445 however small the value is.
  const long unit = (biased == 0 ? 1 - kBias : scale) - 63;
  MpfrNumber significand;
  mpfr_abs(significand.Get(), value, MPFR_RNDN);
  // Dividing by the unit leaves a whole number below 2^64 if the input fits the format. Otherwise
  // the conversion to an integer would round silently, so callers must round first.
  mpfr_mul_2si(significand.Get(), significand.Get(), -unit, MPFR_RNDN);
  mpz_t whole;
  mpz_init(whole);
  mpfr_get_z(whole, significand.Get(), MPFR_RNDN);
  mpz_t half;
  mpz_init(half);
  // mpz_get_ui returns no more than an unsigned long holds, so the integer is read as a high and a
  // low 32-bit half.
  mpz_fdiv_q_2exp(half, whole, 32);
  const std::uint64_t high = mpz_get_ui(half);
  mpz_fdiv_r_2exp(half, whole, 32);
  const std::uint64_t low = mpz_get_ui(half);
  mpz_clear(half);
  mpz_clear(whole);
  return Ext(sign, static_cast<std::uint16_t>(biased), (high << 32) | low);
}

// The reference result of one operation, correctly rounded with gradual
// underflow.
class MpfrReference {
 public:
  template <typename Operation>
  SoftExtended Compute(Operation operation, SoftExtended a, SoftExtended b) {
    // Keeps MPFR's exponent range narrowed until the result has been read, so overflow and
    // underflow happen where the extended format has them.
    const ExtendedRange range;
    SetMpfr(a_.Get(), a);
    SetMpfr(b_.Get(), b);
    // The ternary value tells on which side of the exact result the rounding fell.
    // mpfr_subnormalize needs it to round a tiny result to fewer bits without a double-rounding
    // error.
    const int ternary = operation(result_.Get(), a_.Get(), b_.Get(), MPFR_RNDN);
    mpfr_subnormalize(result_.Get(), ternary, MPFR_RNDN);
    return ReadMpfr(result_.Get());
  }

 private:
  MpfrNumber a_;
  MpfrNumber b_;
  MpfrNumber result_;
};

// A number computed more precisely, rounded to the extended format.
SoftExtended RoundToExtended(mpfr_srcptr precise) {
  MpfrNumber rounded;
  // The copy to 64 bits is made before the exponent range is narrowed, while the number still
  // counts as an ordinary value.
  int ternary = mpfr_set(rounded.Get(), precise, MPFR_RNDN);
  const ExtendedRange range;
  // Applies the narrowed range to a number made outside it: one too large for the format becomes
  // infinity here. The updated ternary value then goes on to mpfr_subnormalize.
  ternary = mpfr_check_range(rounded.Get(), ternary, MPFR_RNDN);
  mpfr_subnormalize(rounded.Get(), ternary, MPFR_RNDN);
  return ReadMpfr(rounded.Get());
}

#ifdef DIGIPAT_X87_REFERENCE
// Both conversions move the encoding and no numeric value, so the hardware comparison gains no
// extra rounding.
HardExtended ToHard(SoftExtended x) { return HardExtended::FromBits(x.Bits()); }
SoftExtended FromHard(HardExtended x) { return SoftExtended::FromBits(x.Bits()); }
#endif

// ---------------------------------------------------------------------------
// The four operations with their references.

using MpfrOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

#ifdef DIGIPAT_X87_REFERENCE
// The comma belongs to the macro, so the initialisers below lose their last entry together with
// the field when there is no hardware type. Commas in the argument must stay inside parentheses.
#define HARDWARE(operation) , operation
#else
#define HARDWARE(operation)
#endif

struct Operation {
  // More than a label for messages: OperandSource::Partner tests the first character for '/' to
  // choose its exponent formula.
  const char* name;
  SoftExtended (*soft)(SoftExtended, SoftExtended);
  // Must return MPFR's ternary value, which MpfrReference::Compute passes on.
  MpfrOperation reference;
#ifdef DIGIPAT_X87_REFERENCE
  HardExtended (*hardware)(HardExtended, HardExtended);
#endif
};

const Operation kOperations[] = {
    {"+", [](SoftExtended a, SoftExtended b) { return a + b; },
     [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) {
       return mpfr_add(r, a, b, m);
     } HARDWARE([](HardExtended a, HardExtended b) { return a + b; })},
    {"-", [](SoftExtended a, SoftExtended b) { return a - b; },
     [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) {
       return mpfr_sub(r, a, b, m);
     } HARDWARE([](HardExtended a, HardExtended b) { return a - b; })},
    {"*", [](SoftExtended a, SoftExtended b) { return a * b; },
     [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) {
       return mpfr_mul(r, a, b, m);
     } HARDWARE([](HardExtended a, HardExtended b) { return a * b; })},
    {"/", [](SoftExtended a, SoftExtended b) { return a / b; },
     [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) {
       return mpfr_div(r, a, b, m);
     } HARDWARE([](HardExtended a, HardExtended b) { return a / b; })},
};

// Compares every result with MPFR and, on x86, with the hardware; reports the
// first few differences in full and counts the rest.
class DifferentialCheck {
 public:
  // Computes the software result once and holds it against each reference in turn, so one wrong
  // result can count as two mismatches where the hardware is available.
  void Check(const Operation& operation, SoftExtended a, SoftExtended b) {
    ++checked_;
    const SoftExtended got = operation.soft(a, b);
    Compare("MPFR", operation, a, b, got, reference_.Compute(operation.reference, a, b));
#ifdef DIGIPAT_X87_REFERENCE
    const HardExtended hardware = operation.hardware(ToHard(a), ToHard(b));
    Compare("hardware", operation, a, b, got, FromHard(hardware));
#endif
  }
  long Mismatches() const { return mismatches_; }
  // Counts calls of Check, not comparisons with a reference.
  long Checked() const { return checked_; }

 private:
  void Compare(const char* reference, const Operation& operation, SoftExtended a, SoftExtended b,
               SoftExtended got, SoftExtended want) {
    if (SameResult(got, want)) return;
    // The count goes up before the limit is tested, so Mismatches() stays exact although only ten
    // failures are printed.
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << Describe(a) << ' ' << operation.name << ' ' << Describe(b) << "\n  gives "
                    << Describe(got) << "\n  " << reference << " gives " << Describe(want);
    }
  }

  MpfrReference reference_;
  long mismatches_ = 0;
  long checked_ = 0;
};

// Values where the format changes behaviour: zeros, the subnormal range and
// its edges, ones and their neighbours, the limits of float, double and the
// extended format, infinities and NaNs; each with both signs.
std::vector<SoftExtended> NotableValues() {
  const SoftExtended positive[] = {
      kZero,
      kMinSubnormal,
      Ext(false, 0, 2),
      Ext(false, 0, 3),
      Ext(false, 0, kTop >> 1),
      kMaxSubnormal,
      kMinNormal,
      Ext(false, 1, kTop + 1),
      Ext(false, 1, kAllOnes),
      Ext(false, 2, kTop),
      kOne,
      PowerPlusUlps(0, 1),
      Ext(false, kBias - 1, kAllOnes),
      PowerPlusUlps(0, kTop >> 1),  // 1.5
      PowerPlusUlps(1, kTop >> 1),  // 3
      Power(1),
      Power(-64),
      Power(63),
      Power(64),
      SoftExtended(std::numeric_limits<float>::max()),
      SoftExtended(std::numeric_limits<float>::min()),
      SoftExtended(std::numeric_limits<float>::denorm_min()),
      SoftExtended(std::numeric_limits<double>::max()),
      SoftExtended(std::numeric_limits<double>::min()),
      SoftExtended(std::numeric_limits<double>::denorm_min()),
      SoftExtended(0.1),
      Ext(false, kTopExponent - 1, kTop),
      kMax,
      Ext(false, kTopExponent - 1, kAllOnes - 1),
      kInfinity,
      Ext(false, kTopExponent, kTop | (kTop >> 1)),
      Ext(false, kTopExponent, kTop | (kTop >> 1) | 12345),
  };
  std::vector<SoftExtended> values;
  // The 32 values and their negatives give 64 entries. Negating zero and the NaNs matters too: it
  // yields -0 and NaNs of the other sign.
  for (const SoftExtended value : positive) {
    values.push_back(value);
    values.push_back(-value);
  }
  return values;
}

// Operands for the random differential tests: random bit patterns over the
// whole range, values near 1 and near the limits of float, double and the
// extended format, short significands (which make exact ties likely), and
// pairs chosen so that sums cancel and products and quotients land at the
// underflow and overflow boundaries.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : engine_(seed) {}

  SoftExtended Any() {
    // Out of ten draws, two cover the whole exponent range, two lie near 1, three near a format
    // boundary, two have short significands and one is a notable value. Infinities and NaNs come
    // only from the last kind.
    switch (Uniform(0, 9)) {
      case 0:
      case 1:
        return Finite(static_cast<int>(Uniform(0, kTopExponent - 1)));
      case 2:
      case 3:
        return Finite(kBias + Spread(3));
      case 4:
      case 5:
        return Finite(Boundary() + Spread(3));
      case 6:
        return Short(static_cast<int>(Uniform(0, kTopExponent - 1)));
      case 7:
        return Short(kBias + Spread(40));
      case 8:
        return Finite(Boundary() + Spread(70));
      default:
        return Notable();
    }
  }

  // A second operand related to the first.
  SoftExtended Partner(const Operation& operation, SoftExtended a) {
    const ExtendedBits bits = a.Bits();
    switch (Uniform(0, 3)) {
      case 0:
        return Any();
      case 1: {
        // Close in size: sums cancel or need long alignments.
        const int exponent = bits.exponent + Spread(Uniform(0, 1) != 0 ? 2 : 70);
        // Near reuses almost the same significand, so that with close exponents nearly all bits of
        // a difference vanish.
        SoftExtended b = Uniform(0, 1) != 0 ? Near(exponent, bits.significand) : Finite(exponent);
        return Uniform(0, 1) != 0 ? -b : b;
      }
      case 2: {
        // Products or quotients at the edges of the range: biased result
        // exponents in the subnormals, at the smallest normal value, and at
        // and beyond the largest.
        const int targets[] = {0, 1, -1, -30, -63, -64, -65, -66, -200, 0x7FFE, 0x7FFF, 0x8000};
        const int target = targets[Uniform(0, std::size(targets) - 1)] + Spread(2);
        const bool divide = operation.name[0] == '/';
        // Solves for the second exponent. A product has biased exponent a + b - kBias and a
        // quotient a - b + kBias, up to a normalising step. For a near 1 and target 0, this gives
        // b = 0 for a product and b = 32766 for a quotient.
        const int exponent =
            divide ? bits.exponent - target + kBias : target - bits.exponent + kBias;
        return Uniform(0, 1) != 0 ? Short(exponent) : Finite(exponent);
      }
      default:
        return Short(static_cast<int>(Uniform(0, kTopExponent - 1)));
    }
  }

 private:
  std::uint64_t Uniform(std::uint64_t low, std::uint64_t high) {
    // Both ends are included, so array indices must use size - 1.
    return std::uniform_int_distribution<std::uint64_t>(low, high)(engine_);
  }
  int Spread(std::uint64_t width) {
    // Uniform over -width to width. Each part becomes an int before the subtraction, which would
    // otherwise wrap in unsigned arithmetic.
    return static_cast<int>(Uniform(0, 2 * width)) - static_cast<int>(width);
  }
  std::uint64_t RandomSignificand() {
    // One draw in six lies just under a power of two, where rounding up carries through the whole
    // significand, and one in six lies just above; the others are random. Every case sets bit 63,
    // as Build requires.
    switch (Uniform(0, 5)) {
      case 0:
        return kAllOnes - Uniform(0, 3);
      case 1:
        return kTop + Uniform(0, 3);
      default:
        return engine_() | kTop;
    }
  }
  int Boundary() {
    // Exponents (unbiased) at the edges of float, double and extended.
    const int edges[] = {-16382, -16383, -16445, -16446, 16383, -126, -149, -150, 127,
                         128,    -1022,  -1074,  -1075,  1023,  1024, 0,    64,   -64};
    return kBias + edges[Uniform(0, std::size(edges) - 1)];
  }
  // A finite value with the given biased exponent: below 1 it is a subnormal,
  // above the top it is the largest finite exponent.
  SoftExtended Finite(int exponent) { return Build(exponent, RandomSignificand()); }
  SoftExtended Short(int exponent) {
    const int width = static_cast<int>(Uniform(1, 40));
    // Setting the top bit of the head makes the width exact. A width of 3 gives heads 4 to 7, that
    // is 1, 1.25, 1.5 or 1.75 after the shift, with all lower bits zero.
    const std::uint64_t head = (engine_() >> (64 - width)) | (std::uint64_t{1} << (width - 1));
    return Build(exponent, head << (64 - width));
  }
  SoftExtended Near(int exponent, std::uint64_t significand) {
    // A negative spread becomes a large unsigned number, and adding it modulo 2^64 subtracts as
    // intended.
    const std::uint64_t moved = significand + static_cast<std::uint64_t>(Spread(2));
    // Restores bit 63 if the step crossed a power of two or the first operand was subnormal.
    return Build(exponent, moved | kTop);
  }
  SoftExtended Build(int exponent, std::uint64_t significand) {
    const bool sign = Uniform(0, 1) != 0;
    if (exponent <= 0) {
      // Moving down by 1 - exponent aligns the significand with the fixed subnormal unit, and up
      // to two more places add variety. The cap at 63 keeps the shift defined and, as bit 63 was
      // set, leaves at least 1: the result is never zero.
      const int shift = std::min(1 - exponent + static_cast<int>(Uniform(0, 2)), 63);
      return Ext(sign, 0, significand >> shift);
    }
    // Exponents past the top settle on the largest finite one, so arithmetic on exponents in
    // Partner cannot make an infinity or a NaN by accident.
    return Ext(sign, static_cast<std::uint16_t>(std::min(exponent, kTopExponent - 1)), significand);
  }
  SoftExtended Notable() {
    // Built on the first call and shared by all sources afterwards.
    static const std::vector<SoftExtended> kValues = NotableValues();
    return kValues[Uniform(0, kValues.size() - 1)];
  }

  std::mt19937_64 engine_;
};

// ---------------------------------------------------------------------------
// Construction and conversions.

// Constant expressions: the arithmetic can build constants at compile time.
static_assert(SoftExtended(1) + SoftExtended(2) == SoftExtended(3));
static_assert(SoftExtended(2.5) * 2 == 5);
static_assert(SoftExtended(1) / 3 > SoftExtended(0.333));
static_assert(static_cast<float>(SoftExtended(1.0F) / 3) == 1.0F / 3.0F);
static_assert(SoftExtended(1.0F).Bits().exponent == kBias);
static_assert(Exp(SoftExtended(0)) == 1);
static_assert(static_cast<double>(Exp(SoftExtended(1))) == std::numbers::e);

TEST(SoftExtendedConversion, ExactFromIntegers) {
  // Expected encodings are written out by hand. The long long maximum is 63 ones, which shifted up
  // to bit 63 read kAllOnes - 1 with exponent kBias + 62. For 2^53 + 1 the unit is 2^-10, so the
  // final 1 is 1 << 10 units.
  const struct {
    const char* name;
    SoftExtended value;
    SoftExtended want;
  } cases[] = {
      {"int 0 is +0", SoftExtended(0), kZero},
      {"int 1", SoftExtended(1), kOne},
      {"int -3", SoftExtended(-3), -PowerPlusUlps(1, kTop >> 1)},
      {"int minimum", SoftExtended(std::numeric_limits<int>::min()), -Power(31)},
      {"long long minimum", SoftExtended(std::numeric_limits<long long>::min()), -Power(63)},
      {"long long maximum", SoftExtended(std::numeric_limits<long long>::max()),
       Ext(false, kBias + 62, kAllOnes - 1)},
      {"unsigned long long maximum", SoftExtended(std::numeric_limits<unsigned long long>::max()),
       Ext(false, kBias + 63, kAllOnes)},
      {"2^53 + 1 keeps its last bit", SoftExtended((1LL << 53) + 1), PowerPlusUlps(53, 1 << 10)},
      {"std::int64_t", SoftExtended(std::int64_t{-1}), -kOne},
      {"std::uint64_t", SoftExtended(std::uint64_t{1} << 63), Power(63)},
      {"unsigned", SoftExtended(4000000000U), SoftExtended(4000000000LL)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SameBits(c.value, c.want))
        << c.name << ": " << Describe(c.value) << " instead of " << Describe(c.want);
  }
}

// The widened value of every float sampled with a stride through all bit
// patterns, of every pattern with one bit set and its neighbours (the
// subnormal powers of two among them), and the same for doubles: exact
// (checked against MPFR and the hardware) and narrowed back unchanged.
TEST(SoftExtendedConversion, FloatAndDoubleWidenExactlyAndNarrowBack) {
  std::vector<float> floats;
  // The counter has 64 bits because a 32-bit one would wrap and never pass the limit. The odd
  // stride samples about 4.2 million patterns while still varying the low bits.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 1021) {
    floats.push_back(BitCast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (std::uint32_t bit = 0; bit < 32; ++bit) {
    for (const std::uint32_t sign : {0U, 0x80000000U}) {
      for (const std::uint32_t delta : {0U, 1U, 0xFFFFFFFFU}) {
        // Adding 0xFFFFFFFF subtracts one modulo 2^32, giving the pattern just below the power of
        // two.
        floats.push_back(BitCast<float>(sign | ((std::uint32_t{1} << bit) + delta)));
      }
    }
  }
  MpfrNumber exact;
  long failures = 0;
  for (const float value : floats) {
    const SoftExtended widened(value);
    const auto back = static_cast<float>(widened);
    // A NaN need not keep its payload, so it is checked only for being a NaN and skips the
    // comparison of bits.
    if (std::isnan(value)) {
      EXPECT_TRUE(widened.IsNaN() && std::isnan(back)) << DescribeFloat(value);
      continue;
    }
    mpfr_set_flt(exact.Get(), value, MPFR_RNDN);
    // Comparing the narrowed value as bits also catches a zero that lost its sign.
    bool good = SameBits(widened, ReadMpfr(exact.Get())) &&
                BitCast<std::uint32_t>(back) == BitCast<std::uint32_t>(value);
#ifdef DIGIPAT_X87_REFERENCE
    good = good && SameBits(widened, FromHard(HardExtended{value}));
#endif
    if (!good && ++failures <= 10) {
      ADD_FAILURE() << DescribeFloat(value) << " widens to " << Describe(widened)
                    << " and narrows back to " << DescribeFloat(back);
    }
  }
  std::mt19937_64 engine(7);
  constexpr int kRandomDoubles = 200000;
  std::vector<double> doubles;
  doubles.reserve(kRandomDoubles + (3 * 64));
  // Random bit patterns rather than random values spread the doubles over all exponents,
  // subnormals included.
  for (int i = 0; i < kRandomDoubles; ++i) doubles.push_back(BitCast<double>(engine()));
  for (int bit = 0; bit < 64; ++bit) {
    doubles.push_back(BitCast<double>(std::uint64_t{1} << bit));
    doubles.push_back(BitCast<double>((std::uint64_t{1} << bit) - 1));
    doubles.push_back(-BitCast<double>((std::uint64_t{1} << bit) + 1));
  }
  for (const double value : doubles) {
    const SoftExtended widened(value);
    const auto back = static_cast<double>(widened);
    if (std::isnan(value)) {
      EXPECT_TRUE(widened.IsNaN() && std::isnan(back));
      continue;
    }
    mpfr_set_d(exact.Get(), value, MPFR_RNDN);
    bool good = SameBits(widened, ReadMpfr(exact.Get())) &&
                BitCast<std::uint64_t>(back) == BitCast<std::uint64_t>(value);
#ifdef DIGIPAT_X87_REFERENCE
    good = good && SameBits(widened, FromHard(HardExtended{value}));
#endif
    if (!good && ++failures <= 10) {
      ADD_FAILURE() << std::hexfloat << value << " widens to " << Describe(widened);
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(SoftExtendedConversion, NarrowingRoundsToNearestEven) {
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  constexpr float kFloatMin = std::numeric_limits<float>::min();
  constexpr float kFloatTrueMin = std::numeric_limits<float>::denorm_min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // A float keeps 24 of the 64 significand bits, so half its unit at 1 is 2^39 extended units. The
  // case just below the overflow tie adds 2^103 - 2^64 to the float maximum, one extended unit
  // less than half a float unit.
  const struct {
    const char* name;
    SoftExtended value;
    float want;
  } cases[] = {
      {"1 + 2^-24 is a tie to the even 1", PowerPlusUlps(0, 1ULL << 39), 1.0F},
      {"one extended unit above the tie rounds up", PowerPlusUlps(0, (1ULL << 39) + 1),
       1.0F + 0x1p-23F},
      {"1 + 3 2^-24 ties up to the even neighbour", PowerPlusUlps(0, 3ULL << 39), 1.0F + 0x1p-22F},
      {"float max + half its unit ties to infinity", SoftExtended(kFloatMax) + Power(103), kInf},
      {"just below that stays at float max",
       SoftExtended(kFloatMax) + Ext(false, kBias + 102, kAllOnes << 25), kFloatMax},
      {"2^128 overflows", Power(128), kInf},
      {"-2^128 overflows to -inf", -Power(128), -kInf},
      {"the largest extended value overflows", kMax, kInf},
      {"just below the smallest normal rounds up into it", Ext(false, kBias - 127, kAllOnes),
       kFloatMin},
      {"2^-126 - 2^-150 ties to the even smallest normal", SoftExtended(kFloatMin) - Power(-150),
       kFloatMin},
      {"2^-150 ties to +0", Power(-150), 0.0F},
      {"-2^-150 ties to -0", -Power(-150), -0.0F},
      {"just above 2^-150 rounds to the smallest subnormal", PowerPlusUlps(-150, 1), kFloatTrueMin},
      {"3 2^-150 ties to 2^-148", PowerPlusUlps(-149, kTop >> 1), 2 * kFloatTrueMin},
      {"5 2^-150 ties to 2^-148", PowerPlusUlps(-148, kTop >> 2), 2 * kFloatTrueMin},
      {"an extended subnormal is a signed zero", -kMaxSubnormal, -0.0F},
      {"-0 stays -0", kNegativeZero, -0.0F},
      {"infinity stays infinity", -kInfinity, -kInf},
  };
  for (const auto& c : cases) {
    const auto got = static_cast<float>(c.value);
    // Bits are compared because the cases that end in -0 would also pass as +0 under ==.
    EXPECT_EQ(BitCast<std::uint32_t>(got), BitCast<std::uint32_t>(c.want))
        << c.name << ": " << DescribeFloat(got) << " instead of " << DescribeFloat(c.want);
  }
  EXPECT_TRUE(std::isnan(static_cast<float>(kNaN)));
  EXPECT_TRUE(std::isnan(static_cast<double>(kNaN)));
  constexpr double kDoubleMax = std::numeric_limits<double>::max();
  // A double drops 11 bits, so its tie at 1 is 2^10 extended units; its overflow tie is the
  // maximum plus 2^970.
  const struct {
    const char* name;
    SoftExtended value;
    double want;
  } double_cases[] = {
      {"1 + 2^-53 ties to 1", PowerPlusUlps(0, 1ULL << 10), 1.0},
      {"1 + 3 2^-53 ties up", PowerPlusUlps(0, 3ULL << 10), 1.0 + 0x1p-51},
      {"double max + half its unit ties to infinity", SoftExtended(kDoubleMax) + Power(970),
       std::numeric_limits<double>::infinity()},
      {"2^-1075 ties to 0", Power(-1075), 0.0},
      {"just above 2^-1075 rounds to the smallest subnormal", PowerPlusUlps(-1075, 1),
       std::numeric_limits<double>::denorm_min()},
      {"3 2^-1075 ties to 2^-1073", PowerPlusUlps(-1074, kTop >> 1), 0x1p-1073},
  };
  for (const auto& c : double_cases) {
    const auto got = static_cast<double>(c.value);
    EXPECT_EQ(BitCast<std::uint64_t>(got), BitCast<std::uint64_t>(c.want))
        << c.name << ": " << std::hexfloat << got << " instead of " << c.want;
  }
}

// Random extended values around the float and double ranges, many of them at
// or next to a tie of the narrower format, against MPFR's rounding and the
// hardware's.
TEST(SoftExtendedConversion, NarrowingMatchesTheReferences) {
  std::mt19937_64 engine(11);
  auto pick = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(engine);
  };
  MpfrNumber exact;
  long failures = 0;
  for (int i = 0; i < 1000000; ++i) {
    const bool to_float = i % 2 == 0;
    // The number of low bits lost: 64 - 24 for float, 64 - 53 for double.
    const int dropped = to_float ? 40 : 11;
    // Far enough to pass both the overflow limit and the smallest subnormal of the target: 2^128
    // and 2^-149 for float, 2^1024 and 2^-1074 for double.
    const int reach = to_float ? 160 : 1090;
    std::uint64_t significand = engine() | kTop;
    switch (pick(0, 3)) {
      case 0:  // a tie of the narrower format, or one unit beside it
        // The double shift clears the dropped bits, and setting the highest of them alone puts the
        // value exactly halfway.
        significand = (significand >> dropped << dropped) | (std::uint64_t{1} << (dropped - 1));
        // Moves by -1, 0 or 1; the unsigned wrap for -1 is intended.
        significand += pick(0, 2) - 1;
        break;
      case 1:  // all ones below the narrower significand: rounding carries
        significand |= (std::uint64_t{1} << dropped) - 1;
        break;
      default:
        break;
    }
    const auto exponent = static_cast<std::uint16_t>(
        kBias + static_cast<int>(pick(0, 2 * static_cast<std::uint64_t>(reach))) - reach);
    const SoftExtended value = Ext(pick(0, 1) != 0, exponent, significand);
    SetMpfr(exact.Get(), value);
    bool good;
    if (to_float) {
      const auto got = BitCast<std::uint32_t>(static_cast<float>(value));
      // exact holds the value without rounding, so MPFR rounds once, directly to the float.
      good = got == BitCast<std::uint32_t>(mpfr_get_flt(exact.Get(), MPFR_RNDN));
#ifdef DIGIPAT_X87_REFERENCE
      good = good && got == BitCast<std::uint32_t>(static_cast<float>(ToHard(value)));
#endif
    } else {
      const auto got = BitCast<std::uint64_t>(static_cast<double>(value));
      good = got == BitCast<std::uint64_t>(mpfr_get_d(exact.Get(), MPFR_RNDN));
#ifdef DIGIPAT_X87_REFERENCE
      good = good && got == BitCast<std::uint64_t>(static_cast<double>(ToHard(value)));
#endif
    }
    if (!good && ++failures <= 10) {
      ADD_FAILURE() << Describe(value) << (to_float ? " to float" : " to double");
    }
  }
  EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// Arithmetic.

TEST(SoftExtendedArithmetic, RoundingAndSpecialCases) {
  // The expected bits follow from the unit in each binade. For 1 / 3 the scaled quotient is
  // 0xAAAAAAAAAAAAAAAA and two thirds, so it rounds up to end in B. (2^64 - 1)^2 is 2^128 - 2^65 +
  // 1 with a unit of 2^64, which leaves kAllOnes - 1. Half a unit of the largest value is 2^16319.
  const struct {
    const char* name;
    SoftExtended got;
    SoftExtended want;
  } cases[] = {
      {"1 + 2^-64 is a tie that stays at the even 1", kOne + Power(-64), kOne},
      {"(1 + 2^-63) + 2^-64 ties up to 1 + 2^-62", PowerPlusUlps(0, 1) + Power(-64),
       PowerPlusUlps(0, 2)},
      {"1 + 3 2^-65 rounds up", kOne + PowerPlusUlps(-64, kTop >> 1), PowerPlusUlps(0, 1)},
      {"1 - 2^-65 ties to the even 1", kOne - Power(-65), kOne},
      {"1 - 2^-64 is exact below 1", kOne - Power(-64), Ext(false, kBias - 1, kAllOnes)},
      {"1 + the smallest subnormal is 1", kOne + kMinSubnormal, kOne},
      {"1 - the smallest subnormal is 1", kOne - kMinSubnormal, kOne},
      {"1 / 3 rounds up", kOne / 3, Ext(false, kBias - 2, 0xAAAAAAAAAAAAAAAB)},
      {"2 / 3 rounds up", SoftExtended(2) / 3, Ext(false, kBias - 1, 0xAAAAAAAAAAAAAAAB)},
      {"1 / 10 as x87 gives it", kOne / 10, Ext(false, kBias - 4, 0xCCCCCCCCCCCCCCCD)},
      {"(2^64 - 1) * (2^64 - 1) rounds to nearest", SoftExtended(kAllOnes) * SoftExtended(kAllOnes),
       Ext(false, kBias + 127, kAllOnes - 1)},
      {"the largest value + half a unit ties up to infinity", kMax + Power(16319), kInfinity},
      {"the largest value + less than half a unit stays",
       kMax + Ext(false, kBias + 16318, kAllOnes), kMax},
      {"the largest value * 2 overflows", kMax * 2, kInfinity},
      {"-(largest) - largest overflows to -inf", -kMax - kMax, -kInfinity},
      {"2^16383 * (2 - 2^-63) is the largest value", Power(16383) * Ext(false, kBias, kAllOnes),
       kMax},
      {"the largest value / 0.5 overflows", kMax / 0.5, kInfinity},
      {"the smallest normal / 2 is the subnormal 2^-16383", kMinNormal / 2,
       Ext(false, 0, kTop >> 1)},
      {"the smallest subnormal / 2 ties to +0", kMinSubnormal / 2, kZero},
      {"-(smallest subnormal) / 2 ties to -0", -kMinSubnormal / 2, kNegativeZero},
      {"3 subnormal units / 2 tie to the even 2 units", Ext(false, 0, 3) / 2, Ext(false, 0, 2)},
      {"the smallest subnormal * 0.75 rounds up to it", kMinSubnormal * 0.75, kMinSubnormal},
      {"the smallest subnormal * 0.25 rounds to 0", kMinSubnormal * 0.25, kZero},
      {"2^-16382 * 2^-63 is the smallest subnormal", kMinNormal * Power(-63), kMinSubnormal},
      {"the smallest normal - a subnormal unit is the largest subnormal",
       kMinNormal - kMinSubnormal, kMaxSubnormal},
      {"the largest subnormal + a unit is the smallest normal", kMaxSubnormal + kMinSubnormal,
       kMinNormal},
      {"the smallest normal * (1 - 2^-64) ties up to it",
       kMinNormal * Ext(false, kBias - 1, kAllOnes), kMinNormal},
      {"tiny * tiny is 0", kMinNormal * kMinNormal, kZero},
      {"x - x is +0", SoftExtended(5.5) - 5.5, kZero},
      {"-x + x is +0", SoftExtended(-5.5) + 5.5, kZero},
      {"a subnormal - itself is +0", kMaxSubnormal - kMaxSubnormal, kZero},
      {"-0 + -0 is -0", kNegativeZero + kNegativeZero, kNegativeZero},
      {"-0 - +0 is -0", kNegativeZero - kZero, kNegativeZero},
      {"+0 + -0 is +0", kZero + kNegativeZero, kZero},
      {"-0 * 5 is -0", kNegativeZero * 5, kNegativeZero},
      {"-0 / -5 is +0", kNegativeZero / -5, kZero},
      {"-0 + 3 is 3", kNegativeZero + 3, SoftExtended(3)},
      {"inf + 1 is inf", kInfinity + 1, kInfinity},
      {"1 - inf is -inf", kOne - kInfinity, -kInfinity},
      {"inf + inf is inf", kInfinity + kInfinity, kInfinity},
      {"inf * -2 is -inf", kInfinity * -2, -kInfinity},
      {"1 / inf is +0", kOne / kInfinity, kZero},
      {"-1 / inf is -0", -kOne / kInfinity, kNegativeZero},
      {"1 / 0 is +inf", kOne / kZero, kInfinity},
      {"-1 / 0 is -inf", -kOne / kZero, -kInfinity},
      {"1 / -0 is -inf", kOne / kNegativeZero, -kInfinity},
      {"inf / 0 is inf", kInfinity / kZero, kInfinity},
      {"inf - inf is NaN", kInfinity - kInfinity, kNaN},
      {"-inf + inf is NaN", -kInfinity + kInfinity, kNaN},
      {"0 * inf is NaN", kZero * kInfinity, kNaN},
      {"0 / 0 is NaN", kZero / kZero, kNaN},
      {"inf / inf is NaN", kInfinity / kInfinity, kNaN},
      {"NaN + 1 is NaN", kNaN + 1, kNaN},
      {"1 * NaN is NaN", kOne * -kNaN, kNaN},
      {"NaN / 0 is NaN", kNaN / kZero, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SameResult(c.got, c.want))
        << c.name << ": " << Describe(c.got) << " instead of " << Describe(c.want);
  }
  // SameResult accepts any NaN, so the exact pattern, including its set sign bit, needs this check
  // of its own.
  EXPECT_TRUE(SameBits(kInfinity - kInfinity, Ext(true, kTopExponent, 0xC000000000000000)))
      << "an invalid operation gives the default NaN";
  EXPECT_TRUE(SameBits(-kOne, Ext(true, kBias, kTop))) << "negation flips the sign";
  EXPECT_TRUE(SameBits(-kZero, kNegativeZero));
}

TEST(SoftExtendedArithmetic, CompoundAssignmentAndMixedOperands) {
  SoftExtended value = 1;
  // Each step is exact: 1 + 2 = 3, then 7.5, then 7, then 1, so no rounding can mask a wrong
  // operator. The operands also change type between int, double and float.
  value += 2;
  value *= 2.5;
  value -= 0.5F;
  value /= 7;
  EXPECT_TRUE(value == 1);
  // Built-in numbers must convert on either side of an operator and give the same result as an
  // explicit conversion.
  EXPECT_TRUE(SameBits(2 * SoftExtended(1.5), SoftExtended(3)));
  EXPECT_TRUE(SameBits(SoftExtended(1.5) - 1LL, SoftExtended(0.5)));
  EXPECT_TRUE(SameBits(1.0F / SoftExtended(4ULL), SoftExtended(0.25)));
}

// Every pair of notable values through every operation.
TEST(SoftExtendedArithmetic, NotableValuePairsMatchTheReferences) {
  const std::vector<SoftExtended> values = NotableValues();
  DifferentialCheck check;
  for (const Operation& operation : kOperations) {
    for (const SoftExtended a : values) {
      // 64 values give 4096 ordered pairs per operation, so both operand orders are covered.
      for (const SoftExtended b : values) check.Check(operation, a, b);
    }
  }
  EXPECT_EQ(check.Mismatches(), 0) << "of " << check.Checked();
}

// Operands one extended unit apart, and sums whose exact value is a tie at
// the 64th bit: the exponents differ by one and the lost bit is 1, with both
// parities of the kept significand.
TEST(SoftExtendedArithmetic, NeighboursAndTiesMatchTheReferences) {
  std::mt19937_64 engine(3);
  DifferentialCheck check;
  // The exponents gather at the subnormal edge, around the 64-bit width, at 1 and at the top of
  // the range, where normalising or overflow takes another path.
  const std::uint16_t exponents[] = {
      0, 1, 2, 63, 64, 65, kBias - 1, kBias, kBias + 1, kTopExponent - 2, kTopExponent - 1};
  for (int i = 0; i < 20000; ++i) {
    for (const std::uint16_t exponent : exponents) {
      // Clearing the two lowest bits leaves room for the low bit and the + 1 below without a carry
      // into the exponent. For exponent 0 the shift by two keeps even the neighbour subnormal.
      const std::uint64_t significand =
          exponent == 0 ? engine() >> 2 : (engine() | kTop) & ~std::uint64_t{3};
      for (const std::uint64_t low_bit : {0U, 1U}) {
        const SoftExtended a = Ext(false, exponent, significand | low_bit);
        const SoftExtended next = Ext(false, exponent, (significand | low_bit) + 1);
        // Its lowest bit is set and its exponent is one lower, so once aligned with a it
        // contributes exactly half a unit of a.
        const SoftExtended half =
            Ext(false, static_cast<std::uint16_t>(exponent - 1), (engine() | kTop) | 1);
        for (const Operation& operation : kOperations) {
          check.Check(operation, a, next);
          // With the sign reversed, addition becomes a subtraction of neighbours, whose exact
          // result is a single unit.
          check.Check(operation, next, -a);
          // Only exponents above 1 have a normal number one exponent lower; below that half is not
          // a proper encoding.
          if (exponent > 1) check.Check(operation, a, half);
        }
      }
    }
  }
  EXPECT_EQ(check.Mismatches(), 0) << "of " << check.Checked();
}

TEST(SoftExtendedArithmetic, RandomOperandsMatchTheReferences) {
  DifferentialCheck check;
  OperandSource source(20240601);
  for (const Operation& operation : kOperations) {
    for (int i = 0; i < 750000; ++i) {
      const SoftExtended a = source.Any();
      const SoftExtended b = source.Partner(operation, a);
      check.Check(operation, a, b);
      // Swapping the operands covers subtraction and division the other way round. Together the
      // loops make six million checks, all fed by one source, so reordering the operations changes
      // the operands each one sees.
      check.Check(operation, b, a);
    }
  }
  EXPECT_EQ(check.Mismatches(), 0) << "of " << check.Checked();
}

// ---------------------------------------------------------------------------
// Comparisons.

TEST(SoftExtendedComparison, OrderedAndUnorderedCases) {
  const struct {
    const char* name;
    SoftExtended a;
    SoftExtended b;
    bool less;
    bool equal;
    bool greater;
  } cases[] = {
      {"1 < 2", kOne, Power(1), true, false, false},
      {"-2 < -1", -Power(1), -kOne, true, false, false},
      {"-1 < 1", -kOne, kOne, true, false, false},
      {"-0 == +0", kNegativeZero, kZero, false, true, false},
      {"+0 == -0", kZero, kNegativeZero, false, true, false},
      {"-0 > -(smallest subnormal)", kNegativeZero, -kMinSubnormal, false, false, true},
      {"largest subnormal < smallest normal", kMaxSubnormal, kMinNormal, true, false, false},
      {"-(smallest normal) < -(largest subnormal)", -kMinNormal, -kMaxSubnormal, true, false,
       false},
      {"1 < 1 + ulp", kOne, PowerPlusUlps(0, 1), true, false, false},
      {"largest < inf", kMax, kInfinity, true, false, false},
      {"-inf < -largest", -kInfinity, -kMax, true, false, false},
      {"inf == inf", kInfinity, kInfinity, false, true, false},
      {"NaN is unordered with 1", kNaN, kOne, false, false, false},
      {"NaN is unordered with itself", kNaN, kNaN, false, false, false},
      {"NaN is unordered with inf", kInfinity, -kNaN, false, false, false},
  };
  // For unordered pairs less, equal and greater are all false, so the derived <= and >= must be
  // false too and only != is true.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a < c.b, c.less) << c.name;
    EXPECT_EQ(c.a > c.b, c.greater) << c.name;
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    EXPECT_EQ(c.a <= c.b, c.less || c.equal) << c.name;
    EXPECT_EQ(c.a >= c.b, c.greater || c.equal) << c.name;
  }
  // The unit of the extended format at 5 is 2^-61, so this is exactly two units above 5. A double
  // would round it back to 5, so the comparisons below fail if either side is narrowed first.
  const SoftExtended five_and_a_bit = SoftExtended(5) + Power(-60);
  EXPECT_TRUE(five_and_a_bit > 5);
  EXPECT_TRUE(5 < five_and_a_bit);
  EXPECT_TRUE(five_and_a_bit != 5.0);
  EXPECT_TRUE(SoftExtended(21) <= 21.0F);
}

TEST(SoftExtendedComparison, RandomPairsMatchMpfr) {
  OperandSource source(99);
  MpfrNumber a_exact;
  MpfrNumber b_exact;
  long failures = 0;
  for (int i = 0; i < 300000; ++i) {
    const SoftExtended a = source.Any();
    // Random pairs are seldom equal, so every third one compares a value with itself; when that
    // value is a NaN, even this must be unequal.
    const SoftExtended b = i % 3 == 0 ? a : source.Partner(kOperations[0], a);
    SetMpfr(a_exact.Get(), a);
    SetMpfr(b_exact.Get(), b);
    // MPFR's predicates return 0 when an operand is a NaN, which is the answer the ordered
    // operators must give. There the != line expects true, the opposite of equality.
    const bool good = (a < b) == (mpfr_less_p(a_exact.Get(), b_exact.Get()) != 0) &&
                      (a <= b) == (mpfr_lessequal_p(a_exact.Get(), b_exact.Get()) != 0) &&
                      (a == b) == (mpfr_equal_p(a_exact.Get(), b_exact.Get()) != 0) &&
                      (a > b) == (mpfr_greater_p(a_exact.Get(), b_exact.Get()) != 0) &&
                      (a >= b) == (mpfr_greaterequal_p(a_exact.Get(), b_exact.Get()) != 0) &&
                      (a != b) == (mpfr_equal_p(a_exact.Get(), b_exact.Get()) == 0);
    if (!good && ++failures <= 10) ADD_FAILURE() << Describe(a) << " against " << Describe(b);
  }
  EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// The exponential.

TEST(SoftExtendedExp, SpecialArgumentsAndLimits) {
  const struct {
    const char* name;
    SoftExtended x;
    SoftExtended want;
  } cases[] = {
      {"exp(0) is exactly 1", kZero, kOne},
      {"exp(-0) is exactly 1", kNegativeZero, kOne},
      {"exp(smallest subnormal) is 1", kMinSubnormal, kOne},
      {"exp(-2^-66) is 1", -Power(-66), kOne},
      {"exp(2^-66) is 1", Power(-66), kOne},
      {"exp(-2^-65) lies just above the tie below 1: 1", -Power(-65), kOne},
      {"exp(2^-64) lies just above the tie above 1", Power(-64), PowerPlusUlps(0, 1)},
      {"exp(-2^-64) rounds to 1 - 2^-64", -Power(-64), Ext(false, kBias - 1, kAllOnes)},
      {"exp(+inf) is +inf", kInfinity, kInfinity},
      {"exp(-inf) is +0", -kInfinity, kZero},
      {"exp(11357) overflows to +inf", SoftExtended(11357), kInfinity},
      {"exp(22712) is +inf", SoftExtended(22712), kInfinity},
      {"exp(largest value) is +inf", kMax, kInfinity},
      {"exp(-11400) is +0", SoftExtended(-11400), kZero},
      {"exp(-20000) is +0", SoftExtended(-20000), kZero},
      {"exp(-largest value) is +0", -kMax, kZero},
      {"exp(NaN) is NaN", kNaN, kNaN},
  };
  for (const auto& c : cases) {
    const SoftExtended got = Exp(c.x);
    EXPECT_TRUE(SameResult(got, c.want))
        << c.name << ": " << Describe(got) << " instead of " << Describe(c.want);
  }
  // Results turn subnormal below about -11355.1, where exp reaches 2^-16382, and round to 0 below
  // about -11399.5, half the smallest unit. -11390 lies between the two.
  const SoftExtended tiny = Exp(SoftExtended(-11390));
  EXPECT_TRUE(tiny.Bits().exponent == 0 && tiny.Bits().significand != 0)
      << "exp(-11390) is subnormal: " << Describe(tiny);
  // Just under the overflow boundary of about 11356.52, so the result must still be finite.
  EXPECT_TRUE(Exp(SoftExtended(11356.5)).IsFinite());
  EXPECT_TRUE(SameBits(1 / (Exp(SoftExtended(15000)) + 1), kZero))
      << "the logistic of a net input far beyond the range is exactly 0";
}

// Errors of Exp against MPFR at 200 bits, in units in the last place of the
// correctly rounded result.
class ExpAccuracy {
 public:
  void Check(SoftExtended x) {
    ++count_;
    const SoftExtended got = Exp(x);
    SetMpfr(argument_.Get(), x);
    // Leaves the 200-bit result in exact_, which ErrorInUlps and the float comparison read later.
    // This call therefore has to come first.
    mpfr_exp(exact_.Get(), argument_.Get(), MPFR_RNDN);
    const SoftExtended rounded = RoundToExtended(exact_.Get());
    if (!SameBits(got, rounded)) ++not_correctly_rounded_;
    // The error is measured from the 200-bit value, not from the rounded one, so even a correctly
    // rounded result can show up to half a unit.
    const double error = ErrorInUlps(got, rounded);
    max_error_ = std::max(max_error_, error);
    // Written as a negated comparison so that an error that is not a number also counts as a
    // failure.
    if (!(error <= 1.0) && ++failures_ <= 10) {
      ADD_FAILURE() << "exp(" << Describe(x) << ") is " << Describe(got) << ", " << error
                    << " units from " << Describe(rounded);
    }
    const auto got_float = BitCast<std::uint32_t>(static_cast<float>(got));
    // Rounded straight from 200 bits, whereas the value under test was first rounded to 64 bits. A
    // difference therefore also reveals harm from rounding twice.
    const auto want_float = BitCast<std::uint32_t>(mpfr_get_flt(exact_.Get(), MPFR_RNDN));
    // Disagreements are printed and counted but fail nothing here; the calling test decides how
    // many it accepts.
    if (got_float != want_float && ++float_disagreements_ <= 10) {
      std::cout << "exp(" << Describe(x) << ") as a float: " << got_float << " against "
                << want_float << '\n';
    }
#ifdef DIGIPAT_X87_REFERENCE
    const SoftExtended library = FromHard(Exp(ToHard(x)));
    // Differences from the hardware exponential are only reported, since that function is not
    // taken as correctly rounded.
    if (!SameBits(library, got)) ++library_differences_;
    if (static_cast<float>(library) != static_cast<float>(got)) ++library_float_differences_;
#endif
  }

  void Report() const {
    std::ostringstream summary;
    summary << "Exp over " << count_ << " arguments: largest error " << std::setprecision(9)
            << max_error_ << " ulp, not correctly rounded " << not_correctly_rounded_
            << ", float disagreements " << float_disagreements_;
#ifdef DIGIPAT_X87_REFERENCE
    summary << "; differs from the hardware exp in " << library_differences_ << " (as floats "
            << library_float_differences_ << ')';
#endif
    std::cout << summary.str() << '\n';
    // The properties attach to the test that is running, so Report has to be called from inside
    // one.
    testing::Test::RecordProperty("exp_max_error_ulps", std::to_string(max_error_));
    testing::Test::RecordProperty("exp_not_correctly_rounded",
                                  std::to_string(not_correctly_rounded_));
    testing::Test::RecordProperty("exp_float_disagreements", std::to_string(float_disagreements_));
  }

  long Failures() const { return failures_; }
  long FloatDisagreements() const { return float_disagreements_; }
  long NotCorrectlyRounded() const { return not_correctly_rounded_; }
  long Count() const { return count_; }

 private:
  double ErrorInUlps(SoftExtended got, SoftExtended rounded) {
    // Infinities and NaNs have no distance in units: the same bits count as no error, anything
    // else as an infinite one.
    if (rounded.IsInfinite() || got.IsInfinite() || got.IsNaN()) {
      return SameBits(got, rounded) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    SetMpfr(difference_.Get(), got);
    mpfr_sub(difference_.Get(), difference_.Get(), exact_.Get(), MPFR_RNDN);
    // The unit of the binade of the exact value, never finer than the
    // subnormal unit.
    const long scale =
        mpfr_zero_p(exact_.Get()) ? -16382 : static_cast<long>(mpfr_get_exp(exact_.Get())) - 1;
    // The floor yields 2^-16445 for all subnormal results; a finer unit would overstate their
    // errors.
    const long unit = std::max(scale, -16382L) - 63;
    mpfr_mul_2si(difference_.Get(), difference_.Get(), -unit, MPFR_RNDN);
    return std::fabs(mpfr_get_d(difference_.Get(), MPFR_RNDN));
  }

  MpfrNumber argument_{64};
  // So much wider than the format that its own rounding error is negligible against one unit.
  MpfrNumber exact_{200};
  // Wider than both operands, so subtracting two nearby values loses nothing.
  MpfrNumber difference_{300};
  long count_ = 0;
  long not_correctly_rounded_ = 0;
  long float_disagreements_ = 0;
  long failures_ = 0;
  double max_error_ = 0;
#ifdef DIGIPAT_X87_REFERENCE
  long library_differences_ = 0;
  long library_float_differences_ = 0;
#endif
};

// A random extended value in [low, high): a double with random bits below
// its 53rd.
SoftExtended RandomBetween(std::mt19937_64& engine, double low, double high) {
  const double value = std::uniform_real_distribution<double>(low, high)(engine);
  ExtendedBits bits = SoftExtended(value).Bits();
  // A widened double leaves the lowest 11 significand bits zero, and 0x7FF fills just those. Zero
  // is left alone, because setting bits there would make it a subnormal.
  if (bits.exponent != 0) bits.significand |= engine() & 0x7FF;
  return SoftExtended::FromBits(bits);
}

// Arguments that put 1 + x exactly halfway between two extended values (odd
// multiples of 2^-65 below 1, of 2^-64 above), and their neighbours: only
// x^2/2 and beyond decide these.
void CheckHalfwayArguments(ExpAccuracy& accuracy, std::mt19937_64& engine) {
  for (int e = -65; e <= -30; ++e) {
    for (int i = 0; i < 40; ++i) {
      // Spacing is 2^-64 just below 1 and 2^-63 just above it, so odd multiples of 2^-65 are ties
      // for negative arguments and odd multiples of 2^-64 for positive ones. Both signs are
      // checked with either unit.
      const int unit = i % 2 == 0 ? -65 : -64;
      // Sizes the multiplier so that the argument stays below 2^(e + 1). For e = -65 with unit -64
      // the width is 0, and the multiplier is simply 1.
      const int width = std::max(std::min(e - unit, 40) + 1, 0);
      const auto odd = static_cast<long long>((engine() % (1ULL << width)) | 1);
      for (const int delta : {-1, 0, 1}) {
        ExtendedBits bits = (SoftExtended(odd) * Power(unit)).Bits();
        bits.significand += static_cast<std::uint64_t>(delta);
        // One unit below a power of two clears bit 63, which is no longer a normal encoding, so
        // that neighbour is skipped.
        if ((bits.significand & kTop) == 0) continue;
        accuracy.Check(SoftExtended::FromBits(bits));
        accuracy.Check(-SoftExtended::FromBits(bits));
      }
    }
  }
}

TEST(SoftExtendedExp, WithinOneUnitOfMpfrOverASweep) {
  std::mt19937_64 engine(42);
  ExpAccuracy accuracy;
  for (int i = 0; i < 50000; ++i) accuracy.Check(RandomBetween(engine, -11400, 11400));
  for (int i = 0; i < 100000; ++i) accuracy.Check(RandomBetween(engine, -30, 30));
  // Around the overflow boundary ln(2^16384) = 11356.5234062941439488...,
  // unit by unit close to it.
  MpfrNumber log2(80);
  // The extra 16 bits keep the error of ln 2 well below one unit of the 64-bit product;
  // multiplying by 16384 only shifts the exponent.
  mpfr_const_log2(log2.Get(), MPFR_RNDN);
  MpfrNumber boundary;
  mpfr_mul_ui(boundary.Get(), log2.Get(), 16384, MPFR_RNDN);
  const SoftExtended limit = ReadMpfr(boundary.Get());
  // The unit near 11356 is 2^-50, so 3000 steps reach about 2.7e-12 to either side; the random
  // draws after the loop cover a wider band.
  for (int i = -3000; i <= 3000; ++i) {
    ExtendedBits bits = limit.Bits();
    bits.significand += static_cast<std::uint64_t>(i);
    accuracy.Check(SoftExtended::FromBits(bits));
  }
  for (int i = 0; i < 5000; ++i) accuracy.Check(RandomBetween(engine, 11356.4, 11356.6));
  // Into and through the subnormal results, down to where they round to 0.
  for (int i = 0; i < 15000; ++i) accuracy.Check(RandomBetween(engine, -11400, -11350));
  // Near 0, down to the arguments whose exp rounds to 1.
  for (int i = 0; i < 20000; ++i) {
    // The remainder runs from 0 to 69, so the magnitudes range from 2^-70 to just below 1.
    const auto exponent = static_cast<std::uint16_t>(kBias - 1 - static_cast<int>(engine() % 70));
    accuracy.Check(Ext(engine() % 2 != 0, exponent, engine() | kTop));
  }
  for (int e = -70; e <= 0; ++e) {
    for (const int ulps : {-1, 0, 1, 3}) {
      // The value just below 2^e belongs to the next lower binade, with every significand bit set,
      // so PowerPlusUlps cannot express it.
      const SoftExtended x = ulps < 0
                                 ? Ext(false, static_cast<std::uint16_t>(kBias + e - 1), kAllOnes)
                                 : PowerPlusUlps(e, static_cast<std::uint64_t>(ulps));
      accuracy.Check(x);
      accuracy.Check(-x);
    }
  }
  // Ties are what the near-zero series exists for: none may round wrongly.
  ExpAccuracy halfway;
  CheckHalfwayArguments(halfway, engine);
  EXPECT_EQ(halfway.Failures(), 0);
  EXPECT_EQ(halfway.NotCorrectlyRounded(), 0);
  EXPECT_EQ(halfway.FloatDisagreements(), 0);
  // Whole and half-whole arguments, as a trainer's sums often are.
  for (int i = -2000; i <= 2000; ++i) accuracy.Check(SoftExtended(i) / 4);
  // By now accuracy has seen 200,570 arguments, so the allowance of Count() / 10000 below comes to
  // 20 results that are not correctly rounded. Adding arguments to the sweep raises it.
  accuracy.Report();
  EXPECT_EQ(accuracy.Failures(), 0);
  // Nearly every result is correctly rounded; a small error in a constant
  // would show here long before it broke the one-unit bound.
  EXPECT_LE(accuracy.NotCorrectlyRounded(), accuracy.Count() / 10000);
  EXPECT_EQ(accuracy.FloatDisagreements(), 0);
}

#ifdef DIGIPAT_X87_REFERENCE
TEST(SoftExtendedHardware, HardwareHasSixtyFourBitPrecision) {
  // Guards the hardware reference: with a narrower precision control the
  // differential tests would compare against the wrong rounding.
  const HardExtended one = 1;
  // 2^-63 is one unit at 1 with a 64-bit significand. At 53 bits the unit would be 2^-52, and the
  // sum would round back to 1.
  EXPECT_NE((one + HardExtended::Scaled(1, -63)).Bits(), one.Bits());
}
#endif

}  // namespace
}  // namespace digipat
#endif
