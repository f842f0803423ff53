#pragma once

// Interface fixed here so that print statements can hand items over; the
// implementation fills in the pattern state, the scan and FormatField.

#include <string_view>

#include "console/console_host.hpp"
#include "print/print_value.hpp"

namespace digipat {

// The formatted-mode state of one print statement.
class FieldPattern;

// Sets up the pattern state afresh (the statement's own copy of the pattern).
void BeginFormattedPrint(FieldPattern& pattern, std::string_view text);

// Writes one item through the next field, and the literal text after it,
// character by character to `out`. Raises "Illegal function call" and
// "Type mismatch" as the pattern rules say; text already written stays.
void WriteFormattedItem(FieldPattern& pattern, const PrintValue& value, CharacterSink& out);

}  // namespace digipat
