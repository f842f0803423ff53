// LineInput: the prompt, the items parsed from the typed line, "Redo from start".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/line_editor.hpp"
#include "console/text_output.hpp"
#include "number/number_reader.hpp"
#include "number/value_kind.hpp"

namespace digipat {

struct LineInputFlags {
  bool no_question_mark = false;  // no "? " after the prompt
  bool no_new_line = false;       // the typed line is not ended
};

// One parsed item: a number of the item's type, or the text of a string item.
using InputValue = std::variant<NumberValue, std::string>;

// Writes the prompt (and "? "), reads a line with the editor and parses one
// value per item type, in order. A line that does not fit the request is
// answered with "Redo from start" (after the conversion error's message, if
// one was raised) and asked for again, so the result always has one value per
// item. Interruption and "Input past end of file" pass through.
std::vector<InputValue> LineInput(TextOutput& output, LineEditor& editor, std::string_view prompt,
                                  LineInputFlags flags, std::span<const ValueKind> items);

}  // namespace digipat
