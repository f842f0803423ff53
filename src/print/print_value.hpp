#pragma once

#include <cstdint>
#include <string_view>
#include "number/value_kind.hpp"

namespace digipat {

enum class PrintSeparator : std::uint8_t { kSemicolon, kComma, kLineEnd };

// One print item's value, passed by value. `text` is used for kText, `integer`
// for kInt16 and kInt32, `single` and `dbl` for the floating kinds.
struct PrintValue {
  ValueKind kind = ValueKind::kText;
  std::string_view text;
  std::int32_t integer = 0;
  float single = 0.0F;
  double dbl = 0.0;

  static constexpr PrintValue Text(std::string_view t) {
    return {ValueKind::kText, t, 0, 0.0F, 0.0};
  }
  static constexpr PrintValue Int16(std::int16_t v) {
    return {ValueKind::kInt16, {}, v, 0.0F, 0.0};
  }
  static constexpr PrintValue Int32(std::int32_t v) {
    return {ValueKind::kInt32, {}, v, 0.0F, 0.0};
  }
  static constexpr PrintValue Single(float v) { return {ValueKind::kSingle, {}, 0, v, 0.0}; }
  static constexpr PrintValue Double(double v) { return {ValueKind::kDouble, {}, 0, 0.0F, v}; }
};

}  // namespace digipat
