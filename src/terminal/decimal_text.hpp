// AppendDecimal: the digits of a count in a control sequence, with no allocation.
#pragma once

#include <array>
#include <cstddef>

namespace digipat {

// The most digits of an int.
inline constexpr std::size_t kMaxDecimalDigits = 10;

// Writes the decimal digits of `value` (not negative) at `out`, which has room
// for kMaxDecimalDigits, and returns how many. Allocates nothing and takes no
// lock, so that signal handlers may call it.
constexpr std::size_t AppendDecimal(char* out, int value) noexcept {
  std::array<char, kMaxDecimalDigits> digits{};
  std::size_t length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && length < kMaxDecimalDigits);
  for (std::size_t i = 0; i < length; ++i) out[i] = digits[length - 1 - i];
  return length;
}

}  // namespace digipat
