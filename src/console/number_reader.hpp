#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace digipat {

enum class NumberType : std::uint8_t { kInt16, kInt32, kSingle, kDouble };

// A converted number: the member of its type holds the value.
struct NumberValue {
  NumberType type = NumberType::kDouble;
  std::int16_t int16 = 0;
  std::int32_t int32 = 0;
  float single = 0.0F;
  double dbl = 0.0;
};

// What ParseNumber returns: the value, the position after the number with the
// blanks after it skipped, and the character found there (-1 at the end).
struct ParsedNumber {
  NumberValue value;
  std::size_t end = 0;
  int next = -1;
};

// Reads the NumberText that starts at `pos` (blanks before it skipped) and
// converts it to `type`. Text that is not a number is not an error: reading
// stops at the first character that cannot continue it (value 0 if nothing).
// Raises "Overflow" and "Type mismatch" for conversions that fail.
ParsedNumber ParseNumber(std::string_view text, std::size_t pos, NumberType type);

}  // namespace digipat
