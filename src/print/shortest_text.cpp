// ShortestText: the shortest decimal text that reads back as the same Single.
#include "print/shortest_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <version>

#include "runtime/bit_cast.hpp"

namespace digipat {

namespace {

constexpr int kMaxSingleDigits = 9;  // enough for every Single to read back

using Chars = std::array<char, 32>;

// `value` with `digits` significant digits, correctly rounded, as
// "d.ddde±XX"; the C library's conversions are exact in both directions, and
// their decimal point is the C locale's, which the program never changes.
int ScientificText(Single value, int digits, Chars& chars) {
  return std::snprintf(chars.data(), chars.size(), "%.*e", digits - 1, static_cast<double>(value));
}

bool ReadsBack(const char* text, Single value) {
  return BitCast<std::uint32_t>(std::strtof(text, nullptr)) == BitCast<std::uint32_t>(value);
}

// The significant digits of a "d.ddde±XX" text, and its exponent.
struct DigitsAndExponent {
  std::array<char, kMaxSingleDigits + 1> digits{};
  int count = 0;
  int exponent = 0;
};

DigitsAndExponent Split(std::string_view text) {
  DigitsAndExponent split;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] >= '0' && text[i] <= '9') split.digits[split.count++] = text[i];
  }
  split.exponent = std::atoi(text.data() + i + 1);
  while (split.count > 1 && split.digits[split.count - 1] == '0') --split.count;
  return split;
}

// `digits` digits with one added to the last (+1) or taken from it (-1),
// carrying or borrowing; false when that leaves the digit count.
bool Neighbour(const char* text, int digits, int step, Chars& out) {
  DigitsAndExponent split = Split(text);
  std::array<char, kMaxSingleDigits + 1> d{};
  std::memset(d.data(), '0', d.size());
  std::memcpy(d.data(), split.digits.data(), static_cast<std::size_t>(split.count));
  int i = digits - 1;
  while (i >= 0) {
    const int v = d[i] - '0' + step;
    if (v >= 0 && v <= 9) {
      d[i] = static_cast<char>('0' + v);
      break;
    }
    d[i] = step > 0 ? '0' : '9';
    --i;
  }
  if (i < 0 || d[0] == '0') return false;
  const bool negative = text[0] == '-';
  std::snprintf(out.data(), out.size(), "%s%c%s%.*se%d", negative ? "-" : "", d[0],
                digits > 1 ? "." : "", digits - 1, d.data() + 1, split.exponent);
  return true;
}

// The shortest text that reads back, in "d.ddde±XX" form: the correctly
// rounded one of the fewest digits, or a neighbour of it in its last digit
// where the value's rounding interval is lopsided (at a power of two).
void ShortestScientific(Single value, Chars& out) {
  for (int digits = 1; digits <= kMaxSingleDigits; ++digits) {
    ScientificText(value, digits, out);
    if (ReadsBack(out.data(), value)) return;
    Chars near{};
    for (const int step : {1, -1}) {
      if (Neighbour(out.data(), digits, step, near) && ReadsBack(near.data(), value)) {
        out = near;
        return;
      }
    }
  }
}

// Digits and exponent to the shorter of plain and exponent notation, plain
// on a tie, as the standard library's shortest form writes them: a whole
// number longer than its shortest digits in plain notation is written with
// its own digits (the same length), not padded with zeros.
ShortestSingleText Notation(Single magnitude, bool negative, const DigitsAndExponent& split) {
  std::array<char, 64> plain{};
  std::size_t length = 0;
  const std::string_view digits(split.digits.data(), static_cast<std::size_t>(split.count));
  if (split.exponent >= split.count) {
    length = static_cast<std::size_t>(
        std::snprintf(plain.data(), plain.size(), "%.0f", static_cast<double>(magnitude)));
  } else if (split.exponent >= 0) {
    for (int i = 0; i <= split.exponent || i < split.count; ++i) {
      if (i == split.exponent + 1) plain[length++] = '.';
      plain[length++] = i < split.count ? digits[static_cast<std::size_t>(i)] : '0';
    }
  } else {
    plain[length++] = '0';
    plain[length++] = '.';
    for (int i = 0; i < -split.exponent - 1; ++i) plain[length++] = '0';
    for (const char digit : digits) plain[length++] = digit;
  }
  std::array<char, 32> scientific{};
  const int scientific_length = std::snprintf(
      scientific.data(), scientific.size(), "%c%s%.*se%c%02d", digits[0],
      split.count > 1 ? "." : "", split.count - 1, digits.data() + 1,
      split.exponent < 0 ? '-' : '+', split.exponent < 0 ? -split.exponent : split.exponent);
  ShortestSingleText text;
  if (negative) text.Append("-");
  if (length <= static_cast<std::size_t>(scientific_length)) {
    text.Append(std::string_view(plain.data(), length));
  } else {
    text.Append(std::string_view(scientific.data(), static_cast<std::size_t>(scientific_length)));
  }
  return text;
}

}  // namespace

ShortestSingleText ShortestTextWithoutToChars(Single value) {
  ShortestSingleText text;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    text.Append(negative ? "-nan" : "nan");
    return text;
  }
  if (std::isinf(value)) {
    text.Append(negative ? "-inf" : "inf");
    return text;
  }
  if (value == 0) {
    text.Append(negative ? "-0" : "0");
    return text;
  }
  Chars scientific{};
  ShortestScientific(value, scientific);
  const char* start = scientific.data() + (negative ? 1 : 0);
  return Notation(std::fabs(value), negative, Split(start));
}

ShortestSingleText ShortestText(Single value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // The standard library's shortest form (float overload, no format given)
  // is exactly the rule above and never reads the locale.
  std::array<char, kMaxShortestTextLength + 1> chars{};
  const auto [end, error] = std::to_chars(chars.data(), chars.data() + chars.size(), value);
  ShortestSingleText text;
  if (error == std::errc())
    text.Append(std::string_view(chars.data(), static_cast<std::size_t>(end - chars.data())));
  return text;
#else
  return ShortestTextWithoutToChars(value);
#endif
}

}  // namespace digipat
