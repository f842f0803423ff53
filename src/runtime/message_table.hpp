// The fixed texts under their codes; "Unprintable error" for the rest.
#pragma once

#include <string_view>

#include "runtime/error_code.hpp"

namespace digipat {

// The fixed text of a code. A numbered error without an entry of its own gives
// "Unprintable error"; so does any other code without an entry.
std::string_view MessageText(ErrorCode code);

// Whether the table holds a text of its own for the code.
bool HasMessage(ErrorCode code);

}  // namespace digipat
