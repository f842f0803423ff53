// ParseNumber and ScanNumber: the number syntax and its conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "number/value_kind.hpp"

namespace digipat {

// A converted number. The alternative it holds is its type: the alternatives
// stand in the order of the numeric kinds of ValueKind.
struct NumberValue {
  using Alternatives = std::variant<std::int16_t, std::int32_t, float, double>;
  Alternatives value{std::in_place_type<double>, 0.0};

  constexpr ValueKind Type() const { return static_cast<ValueKind>(value.index()); }
  constexpr std::int16_t AsInt16() const { return std::get<std::int16_t>(value); }
  constexpr std::int32_t AsInt32() const { return std::get<std::int32_t>(value); }
  constexpr float AsSingle() const { return std::get<float>(value); }
  constexpr double AsDouble() const { return std::get<double>(value); }
};

template <ValueKind kKind>
using NumberAlternative =
    std::variant_alternative_t<static_cast<std::size_t>(kKind), NumberValue::Alternatives>;
static_assert(std::is_same_v<NumberAlternative<ValueKind::kInt16>, std::int16_t> &&
              std::is_same_v<NumberAlternative<ValueKind::kInt32>, std::int32_t> &&
              std::is_same_v<NumberAlternative<ValueKind::kSingle>, float> &&
              std::is_same_v<NumberAlternative<ValueKind::kDouble>, double>);

// The blanks before and after an item, of a typed line or a data line, and so
// around every number: space, tab and line feed.
constexpr bool IsItemBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// What ParseNumber returns: the value, the position after the number with the
// blanks after it skipped, and the character found there (-1 at the end).
struct ParsedNumber {
  NumberValue value;
  std::size_t end = 0;
  int next = -1;
};

// Reads the NumberText that starts at `pos` (blanks before it skipped) and
// converts it to `type` (kText reads as a Double). Text that is not a number
// is not an error: reading stops at the first character that cannot continue
// it (value 0 if nothing). Raises "Overflow" and "Type mismatch" for
// conversions that fail.
//
// Blanks before and after the number are space, tab and line feed; inside a
// decimal number carriage return counts as a blank too («1 2\r3» is 123). The
// number, its inner blanks and its suffix take at most kMaxNumberLength
// characters from where it starts; the blanks after it are skipped without
// that limit, so `next` is the first character after them (0..255).
//
// &H (hexadecimal), &O and a bare & (octal): digits accumulate into 32 bits,
// an optional sign after the prefix negates in two's complement, and a result
// without bits above the low 16 is a 16-bit pattern (&HFFFF is -1).
// - A prefix without any digit of its base reads as 0, without error: «&HG»
//   is 0 with `next` 'G', and counts as an integer that fits in 16 bits.
// - Digits that do not fit in 32 bits: reading stops at the digit that would
//   carry past 32 bits, leaving it in the text, and the number counts as
//   beyond range: "Overflow" for every type.
//
// Decimal numbers keep 18 significant digits and are scaled by the power of
// ten in extended precision, then rounded once to double; a value beyond the
// largest double is "Overflow" for every type. The sign is applied last, so a
// negative number too small for a double reads as -0; one without any nonzero
// digit reads as +0. Integer types round the double to nearest, ties to even
// (32767.5 is "Overflow", -32768.5 is -32768); an exact integer form (digits
// only, within 32 bits) is taken exactly. Suffixes: % needs an integer that
// fits in 16 bits, & one that fits in 32 bits, else "Type mismatch"; ! and #
// are accepted.
ParsedNumber ParseNumber(std::string_view text, std::size_t pos, ValueKind type);

constexpr std::size_t kMaxNumberLength = 255;

// What one scan of a NumberText finds before it is converted to an item type.
struct NumberScan {
  double value = 0.0;       // the value as a double (0 when `overflow`)
  bool overflow = false;    // beyond the largest double, or &-digits past 32 bits
  bool has_int32 = false;   // an exact integer form, or an &-number within 32 bits
  std::int32_t int32 = 0;   // its value (after the 16-bit pattern rule)
  bool fits_int16 = false;  // has_int32 and within -32768..32767
  std::int16_t int16 = 0;
  char suffix = '\0';     // '%', '&', '!', '#', or '\0' when none was met
  std::size_t end = 0;    // after the number and its suffix, before the blanks after it
  std::size_t start = 0;  // where the number begins, after the blanks before it
};

// Scans the NumberText at `pos` as ParseNumber does, without converting it and
// without raising any error.
NumberScan ScanNumber(std::string_view text, std::size_t pos);

}  // namespace digipat
