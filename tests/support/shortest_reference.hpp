// ReferenceShortest: the shortest round-trip text of a Single, found the slow way.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace digipat::testing {

// The shortest round-trip text found the slow way: the fewest digits that
// printf's correctly rounded exponent form gives and strtof reads back, then
// plain or exponent notation, whichever is shorter (plain on a tie); a
// whole number in plain notation with its own digits.
inline std::string ReferenceShortest(float value) {
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::string digits;
  int exponent = 0;
  const bool negative = value < 0;
  for (int precision = 1; precision <= 9; ++precision) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.*e", precision - 1, static_cast<double>(value));
    if (std::strtof(text.data(), nullptr) != value) continue;
    const std::string form(text.data());
    const std::size_t e = form.find('e');
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
      if (form[i] != '.') digits += form[i];
    }
    exponent = std::atoi(form.c_str() + e + 1);
    break;
  }
  std::string plain;
  const int count = static_cast<int>(digits.size());
  if (exponent >= count - 1) {
    // A whole number: its own digits are as short as the rounded ones and nearer.
    std::array<char, 48> whole{};
    std::snprintf(whole.data(), whole.size(), "%.0f", std::fabs(static_cast<double>(value)));
    plain = whole.data();
  } else if (exponent >= 0) {
    plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::array<char, 16> power{};
  std::snprintf(power.data(), power.size(), "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  const std::string scientific =
      digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + power.data();
  const std::string sign = negative ? "-" : "";
  return sign + (scientific.size() < plain.size() ? scientific : plain);
}

}  // namespace digipat::testing
