// BitCast: the bits of one value as another type of the same size.
#pragma once

#include <type_traits>

namespace digipat {

// std::bit_cast, on the builtin that g++, clang and em++ all have: the
// standard library of the WebAssembly build lacks std::bit_cast itself.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace digipat
