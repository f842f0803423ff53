// ValueKind: the kinds of value of print items, typed items and data items.
#pragma once

#include <cstdint>

namespace digipat {

// The kinds of value that print items, typed items and data items carry: the
// four numeric types of the run-time and its counted strings.
enum class ValueKind : std::uint8_t { kInt16, kInt32, kSingle, kDouble, kText };

}  // namespace digipat
