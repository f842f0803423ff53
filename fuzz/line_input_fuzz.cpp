// Fuzz target of the line input on a memory console.
//
// Any byte stream as keys for the line input on an 80x25 memory console, with
// standard input and output redirected or not as the first byte says. Line
// input must end with one value per item, or with "Input past end of file" or
// the interruption; no typed line, and so no string value, exceeds 255
// characters; the cursors stay on the screen whenever a key is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "console/line_editor.hpp"
#include "console/line_input.hpp"
#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "fuzz_check.hpp"
#include "memory_host.hpp"
#include "runtime/error_code.hpp"
#include "runtime/key_events.hpp"
#include "runtime/run_error.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

constexpr std::uint8_t kNamedKeyEscape = 0xF0;  // the next byte is a named key
constexpr std::uint8_t kRepeatEscape = 0xF1;    // the next two bytes: a count and a character
constexpr int kMaxRepeat = 300;                 // more than one line holds
constexpr int kNamedKeyCount = static_cast<int>(NamedKey::kOther) + 1;

constexpr std::array<std::array<ValueKind, 3>, 4> kRequests = {{
    {ValueKind::kInt16, ValueKind::kInt16, ValueKind::kInt16},
    {ValueKind::kText, ValueKind::kSingle, ValueKind::kText},
    {ValueKind::kInt32, ValueKind::kDouble, ValueKind::kText},
    {ValueKind::kText, ValueKind::kText, ValueKind::kText},
}};

bool Matches(const InputValue& value, ValueKind type) {
  if (type == ValueKind::kText) return std::holds_alternative<std::string>(value);
  const auto* number = std::get_if<NumberValue>(&value);
  return number != nullptr && static_cast<int>(number->Type()) == static_cast<int>(type);
}

void PushKeys(MemoryHost& host, const std::uint8_t* data, std::size_t size, bool named_keys) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == kNamedKeyEscape && named_keys && i + 2 < size) {
      host.PushKey(Key::Named(static_cast<NamedKey>(data[i + 1] % kNamedKeyCount), data[i + 2]));
      i += 2;
    } else if (byte == kRepeatEscape && i + 2 < size) {
      const int count = data[i + 1] * kMaxRepeat / 255;
      for (int n = 0; n < count; ++n) host.PushKey(Key::Character(data[i + 2]));
      i += 2;
    } else {
      host.PushKey(Key::Character(byte));
    }
  }
}

void CheckCursors(const MemoryHost& host, const Screen& screen) {
  const CellPosition place = host.CursorPlace();
  FuzzCheck(place.row >= 1 && place.row <= 25 && place.column >= 1 && place.column <= 80,
            "the visible cursor stays on the screen");
  FuzzCheck(screen.CursorRow() >= 1 && screen.CursorRow() <= screen.ScreenHeight() &&
                screen.CursorColumn() >= 1 && screen.CursorColumn() <= screen.ScreenWidth() + 1,
            "the screen cursor stays on the screen");
}

}  // namespace
}  // namespace digipat

// First byte: bit 0 standard input redirected, bit 1 standard output
// redirected, bits 2-3 the request, bit 4 reads lines with the editor alone,
// bits 5-6 the prompt flags. Second byte: the start row. Then the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  if (size < 2) return 0;
  const std::uint8_t mode = data[0];
  const bool stdin_redirected = (mode & 1U) != 0;
  MemoryHost host(TextSize{}, CellPosition{1 + data[1] % 25, 1 + (data[1] / 25) % 80});
  host.SetStdinIsConsole(!stdin_redirected);
  host.SetStdoutIsConsole((mode & 2U) == 0);
  PushKeys(host, data + 2, size - 2, !stdin_redirected);

  Screen screen(host);
  KeyEvents events;
  testing::NoWait waiter;
  TextOutput output(screen, host, events, nullptr);
  LineEditor editor(screen, host, events, waiter);
  host.SetReadKeyHook([&screen](MemoryHost& h) { CheckCursors(h, screen); });

  const auto& request = kRequests[(mode >> 2) & 3U];
  const std::size_t item_count = 1 + (mode >> 2) % 3;
  const std::span<const ValueKind> items(request.data(), item_count);
  const LineInputFlags flags{(mode & 0x20U) != 0, (mode & 0x40U) != 0};
  try {
    if ((mode & 0x10U) != 0) {
      for (;;) {
        const std::string line = editor.ReadLine();
        FuzzCheck(line.size() <= kMaxLineLength, "a typed line has at most 255 characters");
        CheckCursors(host, screen);
      }
    }
    for (;;) {
      const std::vector<InputValue> values = LineInput(output, editor, "Prompt", flags, items);
      FuzzCheck(values.size() == items.size(), "one value per item");
      for (std::size_t i = 0; i < values.size(); ++i) {
        FuzzCheck(Matches(values[i], items[i]), "each value has its item's type");
        if (const auto* text = std::get_if<std::string>(&values[i])) {
          FuzzCheck(text->size() <= kMaxLineLength, "a string value fits in a typed line");
        }
      }
      CheckCursors(host, screen);
    }
  } catch (const RunError& error) {
    FuzzCheck(error.Code() == kInputPastEndOfFile || error.Code() == kInterruption,
              "line input ends only at the end of input or on the interrupt key");
    FuzzCheck(error.Code() != kInputPastEndOfFile || host.KeysLeft() == 0,
              "the end of input comes after the last key");
  }
  CheckCursors(host, screen);
  return 0;
}
