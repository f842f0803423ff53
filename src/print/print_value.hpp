// Print separators and PrintValue, the value of one print item.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "number/value_kind.hpp"

namespace digipat {

enum class PrintSeparator : std::uint8_t { kSemicolon, kComma, kLineEnd };

// One print item's value, passed by value. The alternative it holds is its
// kind: the alternatives stand in the order of ValueKind.
struct PrintValue {
  using Alternatives = std::variant<std::int16_t, std::int32_t, float, double, std::string_view>;
  Alternatives value{std::in_place_type<std::string_view>};

  static constexpr PrintValue Text(std::string_view t) { return Of(t); }
  static constexpr PrintValue Int16(std::int16_t v) { return Of(v); }
  static constexpr PrintValue Int32(std::int32_t v) { return Of(v); }
  static constexpr PrintValue Single(float v) { return Of(v); }
  static constexpr PrintValue Double(double v) { return Of(v); }

  constexpr ValueKind Kind() const { return static_cast<ValueKind>(value.index()); }
  // The value of either integer kind.
  constexpr std::int32_t AsInteger() const {
    if (const auto* v = std::get_if<std::int16_t>(&value)) return *v;
    return std::get<std::int32_t>(value);
  }
  constexpr float AsSingle() const { return std::get<float>(value); }
  constexpr double AsDouble() const { return std::get<double>(value); }
  constexpr std::string_view AsText() const { return std::get<std::string_view>(value); }

 private:
  template <typename T>
  static constexpr PrintValue Of(T v) {
    return PrintValue{Alternatives(std::in_place_type<T>, v)};
  }
};

template <ValueKind kKind>
using PrintAlternative =
    std::variant_alternative_t<static_cast<std::size_t>(kKind), PrintValue::Alternatives>;
static_assert(std::is_same_v<PrintAlternative<ValueKind::kInt16>, std::int16_t> &&
              std::is_same_v<PrintAlternative<ValueKind::kInt32>, std::int32_t> &&
              std::is_same_v<PrintAlternative<ValueKind::kSingle>, float> &&
              std::is_same_v<PrintAlternative<ValueKind::kDouble>, double> &&
              std::is_same_v<PrintAlternative<ValueKind::kText>, std::string_view>);

}  // namespace digipat
