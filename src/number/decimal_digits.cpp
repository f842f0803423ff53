// ToDecimalDigits (exact) and RoundDigits (half up on the digit string).
#include "number/decimal_digits.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "number/big_natural.hpp"
#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

constexpr std::uint64_t kTieOffset = 922;  // the addition is kTieOffset x 2^-64
constexpr int kOffsetShift = 64;
constexpr std::uint64_t kTenTo16 = 10'000'000'000'000'000ULL;
constexpr int kQuotientBits = 54;  // every quotient is at most 10^16 < 2^54

// The largest number formed is the dividend shifted for the division, below
// 2^(1074 + 64 + 54) for the smallest subnormal scale and below
// 2^(974 + 64 + 54) for the largest double: 1192 bits, so 40 limbs of 32 bits
// hold every operand.
using BigNumber = BigNatural<40>;

// floor(dividend / divisor) for a quotient below 2^(kQuotientBits + 1).
std::uint64_t Quotient(BigNumber dividend, BigNumber divisor) {
  divisor.ShiftLeft(kQuotientBits);
  std::uint64_t quotient = 0;
  for (int bit = kQuotientBits; bit >= 0; --bit) {
    if (dividend.Compare(divisor) >= 0) {
      dividend.Subtract(divisor);
      quotient |= std::uint64_t{1} << bit;
    }
    divisor.ShiftRightOne();
  }
  return quotient;
}

// The magnitude mantissa x 2^exponent scaled by 10^(16 - k) as the fraction
// numerator / denominator of integers.
struct Scaled {
  BigNumber numerator{0};
  BigNumber denominator{0};
};

Scaled Scale(std::uint64_t mantissa, int exponent, int k) {
  Scaled s{BigNumber(mantissa), BigNumber(1)};
  const int ten_power = kMaxDecimalDigits - k;
  if (ten_power >= 0) {
    s.numerator.MultiplyPowerOfTen(ten_power);
  } else {
    s.denominator.MultiplyPowerOfTen(-ten_power);
  }
  if (exponent >= 0) {
    s.numerator.ShiftLeft(exponent);
  } else {
    s.denominator.ShiftLeft(-exponent);
  }
  return s;
}

// Compares numerator / denominator with 10^power.
int CompareWithPowerOfTen(const Scaled& s, int power) {
  BigNumber bound = s.denominator;
  bound.MultiplyPowerOfTen(power);
  return s.numerator.Compare(bound);
}

void SetText(DecimalDigits& record, std::string_view text) {
  record.length = static_cast<int>(text.size());
  std::copy(text.begin(), text.end(), record.digits.begin());
}

DecimalDigits SpecialDigits(bool negative, bool infinity, bool default_nan) {
  DecimalDigits record;
  record.sign = negative ? '-' : ' ';
  SetText(record, infinity ? "1#INF" : (default_nan ? "1#IND" : "1#NAN"));
  record.lastPower = -4;
  return record;
}

__extension__ using Uint128 = unsigned __int128;

constexpr std::uint64_t kTenTo15 = kTenTo16 / 10;
constexpr int kMaxFastPower = 22;  // 2^53 x 10^22 < 2^127

constexpr auto kPowersOfTen = [] {
  std::array<Uint128, kMaxFastPower + 1> powers{};
  Uint128 power = 1;
  for (Uint128& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// floor(y x 10^16 + 922 x 2^-64 x 10^16) for y = mantissa x 2^exponent x
// 10^-k, in 128-bit integers, when 10^-k needs no more than 22 places and the
// value has a fraction part; nothing when the value lies outside that range.
// Exact, like the general way: the fraction r / 2^s of the scaled value
// raises the digits when r / 2^s + 922 x 10^16 / 2^64 reaches 1.
std::optional<std::uint64_t> FastScaledDigits(std::uint64_t mantissa, int exponent, int& k) {
  const int shift = -exponent;
  if (shift <= 0 || shift >= 128) return std::nullopt;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int power = kMaxDecimalDigits - k;
    if (power < 0 || power > kMaxFastPower) return std::nullopt;
    const Uint128 scaled = Uint128{mantissa} * kPowersOfTen[static_cast<std::size_t>(power)];
    const Uint128 whole = scaled >> shift;
    if (whole >= kTenTo16) {
      ++k;
      continue;
    }
    if (whole < kTenTo15) {
      --k;
      continue;
    }
    const Uint128 fraction = scaled & ((Uint128{1} << shift) - 1);
    const Uint128 threshold = (Uint128{1} << kOffsetShift) - Uint128{kTieOffset} * kTenTo16;
    bool raise = false;
    if (shift <= kOffsetShift) {
      raise = (fraction << kOffsetShift) >= (threshold << shift);
    } else if (shift - kOffsetShift < kOffsetShift) {
      raise = fraction >= (threshold << (shift - kOffsetShift));
    }
    return static_cast<std::uint64_t>(whole) + (raise ? 1 : 0);
  }
  return std::nullopt;
}

// floor((y + 922 x 2^-64) x 10^16) in big-number arithmetic, for any finite
// value; k is settled exactly first.
std::uint64_t ExactScaledDigits(std::uint64_t mantissa, int exponent, int& k) {
  Scaled s = Scale(mantissa, exponent, k);
  while (CompareWithPowerOfTen(s, kMaxDecimalDigits) >= 0) s = Scale(mantissa, exponent, ++k);
  while (CompareWithPowerOfTen(s, kMaxDecimalDigits - 1) < 0) s = Scale(mantissa, exponent, --k);

  // digits = floor((y + 922 x 2^-64) x 10^16), with y x 10^16 = numerator / denominator.
  BigNumber dividend = s.numerator;
  dividend.ShiftLeft(kOffsetShift);
  BigNumber offset = s.denominator;
  offset.MultiplySmall(static_cast<std::uint32_t>(kTieOffset));
  offset.MultiplyPowerOfTen(kMaxDecimalDigits);
  dividend.Add(offset);
  BigNumber divisor = s.denominator;
  divisor.ShiftLeft(kOffsetShift);
  return Quotient(dividend, divisor);
}

constexpr int kMantissaBits = 53;

// magnitude = mantissa x 2^exponent with a 53-bit mantissa, and an estimate of
// k with 10^(k-1) <= magnitude < 10^k that may be one off either way.
struct BinaryForm {
  std::uint64_t mantissa = 0;
  int exponent = 0;
  int k_estimate = 0;
};

BinaryForm BinaryFormOf(double magnitude) {
  constexpr int kFractionBits = kMantissaBits - 1;
  constexpr int kBias = 1023 + kFractionBits;
  const auto bits = BitCast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> kFractionBits);
  BinaryForm form;
  if (biased == 0) {  // subnormal: normalised the slow way
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    form.mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
    form.exponent = exponent - kMantissaBits;
    form.k_estimate = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    return form;
  }
  form.mantissa =
      (bits & ((std::uint64_t{1} << kFractionBits) - 1)) | (std::uint64_t{1} << kFractionBits);
  form.exponent = biased - kBias;
  // 2^(exponent + 52) <= magnitude: 78913 / 2^18 lies just below log10(2).
  constexpr int kLog10Of2Times2To18 = 78913;
  constexpr int kScaleShift = 18;
  form.k_estimate = ((form.exponent + kFractionBits) * kLog10Of2Times2To18 >> kScaleShift) + 1;
  return form;
}

constexpr std::uint32_t kTenTo8 = 100'000'000;
constexpr int kDigitsPerHalf = 8;

// "00" to "99": two digits for one division.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// The 16 digits of q < 10^16, the first one first, zeros included.
void WriteSixteenDigits(std::uint64_t q, std::array<char, kMaxDecimalDigits>& digits) {
  std::array<std::uint32_t, 2> halves = {static_cast<std::uint32_t>(q / kTenTo8),
                                         static_cast<std::uint32_t>(q % kTenTo8)};
  for (std::size_t half = 0; half < halves.size(); ++half) {
    std::uint32_t value = halves[half];
    for (std::size_t end = (half + 1) * kDigitsPerHalf; end > half * kDigitsPerHalf; end -= 2) {
      const std::size_t pair = std::size_t{2} * (value % 100);
      value /= 100;
      digits[end - 2] = kDigitPairs[pair];
      digits[end - 1] = kDigitPairs[pair + 1];
    }
  }
}

DecimalDigits FiniteDigits(double magnitude, bool negative) {
  const BinaryForm form = BinaryFormOf(magnitude);
  const std::uint64_t mantissa = form.mantissa;
  const int exponent = form.exponent;

  // 10^(k-1) <= magnitude < 10^k, estimated and then settled exactly.
  int k = form.k_estimate;
  const int estimate = k;
  std::optional<std::uint64_t> fast = FastScaledDigits(mantissa, exponent, k);
  if (!fast) k = estimate;
  std::uint64_t q = fast ? *fast : ExactScaledDigits(mantissa, exponent, k);
  if (q >= kTenTo16) {  // the addition carried the value up to 10^k
    q /= 10;
    ++k;
  }

  DecimalDigits record;
  record.sign = negative ? '-' : ' ';
  WriteSixteenDigits(q, record.digits);
  record.length = kMaxDecimalDigits;
  while (record.length > 1 && record.digits[static_cast<std::size_t>(record.length - 1)] == '0') {
    --record.length;
  }
  record.lastPower = k - record.length;
  return record;
}

// A whole number below 10^16 is its own 16-digit string: the added 922 x 2^-64
// stays below one unit of the 16th place and truncates away.
constexpr double kWholeFastPathLimit = 1e16;

DecimalDigits WholeNumberDigits(double magnitude, bool negative) {
  auto whole = static_cast<std::uint64_t>(magnitude);
  int trailing_zeros = 0;
  while (whole % 10 == 0) {
    whole /= 10;
    ++trailing_zeros;
  }
  std::array<char, kMaxDecimalDigits> reversed{};
  int n = 0;
  for (; whole != 0; whole /= 10)
    reversed[static_cast<std::size_t>(n++)] = static_cast<char>('0' + whole % 10);
  DecimalDigits record;
  record.sign = negative ? '-' : ' ';
  for (int i = 0; i < n; ++i) {
    record.digits[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(n - 1 - i)];
  }
  record.length = n;
  record.lastPower = trailing_zeros;
  return record;
}

}  // namespace

DecimalDigits ToDecimalDigits(double value) {
  const auto bits = BitCast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  if (value == 0.0) return DecimalDigits{};
  if (std::isinf(value)) return SpecialDigits(negative, true, false);
  if (std::isnan(value)) {
    constexpr std::uint64_t kDefaultNan = 0xFFF8'0000'0000'0000ULL;
    return SpecialDigits(negative, false, bits == kDefaultNan);
  }
  const double magnitude = std::fabs(value);
  if (magnitude < kWholeFastPathLimit && magnitude == std::floor(magnitude)) {
    return WholeNumberDigits(magnitude, negative);
  }
  return FiniteDigits(magnitude, negative);
}

DecimalDigits ToDecimalDigits(float value) {
  if (std::isnan(value)) {
    const auto bits = BitCast<std::uint32_t>(value);
    constexpr std::uint32_t kDefaultNan = 0xFFC0'0000U;
    return SpecialDigits((bits >> 31) != 0, false, bits == kDefaultNan);
  }
  return ToDecimalDigits(static_cast<double>(value));
}

DecimalDigits RoundDigits(const DecimalDigits& record, int keep) {
  DecimalDigits r = record;
  if (r.IsSpecial()) return r;
  keep = std::max(keep, 0);
  if (r.length > keep) {
    const char first_dropped = r.digits[static_cast<std::size_t>(keep)];
    r.lastPower += r.length - keep;
    r.length = keep;
    if (first_dropped >= '5') {
      while (r.length > 0 && r.digits[static_cast<std::size_t>(r.length - 1)] == '9') {
        --r.length;
        ++r.lastPower;
      }
      if (r.length == 0) {
        r.digits[0] = '1';
        r.length = 1;
      } else {
        ++r.digits[static_cast<std::size_t>(r.length - 1)];
      }
    } else if (r.length == 0) {
      return DecimalDigits{r.sign};
    }
  }
  while (r.length > 1 && r.digits[static_cast<std::size_t>(r.length - 1)] == '0') {
    --r.length;
    ++r.lastPower;
  }
  return r;
}

DecimalDigits IntegerDigits(std::int32_t value) {
  DecimalDigits record;
  record.sign = value < 0 ? '-' : ' ';
  std::uint32_t magnitude =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::array<char, kMaxDecimalDigits> reversed{};
  int n = 0;
  do {
    reversed[static_cast<std::size_t>(n++)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = 0; i < n; ++i) {
    record.digits[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(n - 1 - i)];
  }
  record.length = n;
  return record;
}

}  // namespace digipat
