// LineInput: the prompt, the items parsed from the typed line, "Redo from start".
#include "console/line_input.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "console/string_item.hpp"
#include "runtime/error_code.hpp"
#include "runtime/message_table.hpp"
#include "runtime/run_error.hpp"

namespace digipat {

namespace {

constexpr char kItemSeparator = ',';

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsItemBlank(line[pos])) ++pos;
  return pos;
}

// A typed item is read as a number of its own kind; a string item's text is
// never read as a number.
ValueKind NumberTypeOf(ValueKind item) {
  return item == ValueKind::kText ? ValueKind::kDouble : item;
}

// The ErrorTrap: a run-time error raised while the item is converted is kept
// and answered with its message and a redo instead of ending the run.
std::optional<ErrorCode> ConvertUnderTrap(std::string_view line, std::size_t pos, ValueKind type,
                                          ParsedNumber& parsed) {
  try {
    parsed = ParseNumber(line, pos, type);
  } catch (const RunError& error) {
    return error.Code();
  }
  return std::nullopt;
}

struct ParseOutcome {
  bool valid = false;
  std::optional<ErrorCode> error;  // the conversion error the trap caught
};

ParseOutcome ParseLine(std::string_view line, std::span<const ValueKind> items,
                       std::vector<InputValue>& values) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    pos = SkipBlanks(line, pos);
    if (items[i] == ValueKind::kText) {
      const StringItem item = ReadStringItem(line, pos, TrailingBlanks::kItemBlanks);
      pos = SkipBlanks(line, item.end);
      values.emplace_back(std::string(item.text));
    } else {
      ParsedNumber parsed;
      if (const auto error = ConvertUnderTrap(line, pos, NumberTypeOf(items[i]), parsed)) {
        return ParseOutcome{false, error};
      }
      pos = parsed.end;
      values.emplace_back(parsed.value);
    }
    if (i + 1 == items.size()) return ParseOutcome{pos == line.size(), std::nullopt};
    if (pos >= line.size() || line[pos] != kItemSeparator) return ParseOutcome{};
    ++pos;
  }
  return ParseOutcome{true, std::nullopt};
}

}  // namespace

std::vector<InputValue> LineInput(TextOutput& output, LineEditor& editor, std::string_view prompt,
                                  LineInputFlags flags, std::span<const ValueKind> items) {
  for (;;) {
    output.PutString(prompt);
    if (!flags.no_question_mark) {
      output.PutChar('?');
      output.PutChar(' ');
    }
    output.HandOnPartialLine();
    const std::string line = editor.ReadLine();
    output.EchoAcceptedLine(line, !flags.no_new_line);

    std::vector<InputValue> values;
    values.reserve(items.size());
    const ParseOutcome outcome = ParseLine(line, items, values);
    if (outcome.valid) return values;
    if (outcome.error) {
      output.NewLine();
      output.PutString(MessageText(*outcome.error));
    }
    output.NewLine();
    output.PutString(MessageText(kRedoFromStartText));
    output.NewLine();
  }
}

}  // namespace digipat
