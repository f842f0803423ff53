// MessageText: text from outside (file names, option values) made safe to show in a message.
#include "terminal/message_text.hpp"

#include <cstddef>
#include <cstdint>

namespace digipat {

namespace {

constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kFirstC1 = 0x80;
constexpr std::uint8_t kLastC1 = 0x9F;
constexpr char32_t kLastC1CodePoint = 0x9F;

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the well-formed UTF-8 sequence at the start of `text` (no
// overlong form, no surrogate, nothing above U+10FFFF) and its code point;
// length 0 when none begins there.
struct Sequence {
  std::size_t length = 0;
  char32_t code_point = 0;
};

Sequence SequenceAt(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t lowest = 0;  // the smallest code point of that length: shorter forms are overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1FU, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0FU, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07U, lowest = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (!IsContinuation(byte)) return {};
    code_point = (code_point << 6U) | (byte & 0x3FU);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < lowest || surrogate || code_point > 0x10FFFF) return {};
  return {length, code_point};
}

void AppendEscaped(std::string& out, std::uint8_t byte) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  out += "\\x";
  out += kHexDigits[byte >> 4U];
  out += kHexDigits[byte & 0xFU];
}

// Appends the character at the start of `rest`, escaped where it is a
// control; returns how many bytes it took.
std::size_t AppendCharacter(std::string& out, std::string_view rest) {
  const auto byte = static_cast<std::uint8_t>(rest[0]);
  if (byte < kFirstPrintable || byte == kDelete) {
    AppendEscaped(out, byte);
    return 1;
  }
  if (byte < kFirstC1) {
    out += rest[0];
    return 1;
  }
  const Sequence sequence = SequenceAt(rest);
  if (sequence.length == 0) {
    // A byte that begins no character: a raw C1 code is escaped, the rest kept.
    if (byte <= kLastC1) {
      AppendEscaped(out, byte);
    } else {
      out += rest[0];
    }
    return 1;
  }
  const std::string_view character = rest.substr(0, sequence.length);
  if (sequence.code_point <= kLastC1CodePoint) {
    for (const char c : character) AppendEscaped(out, static_cast<std::uint8_t>(c));
  } else {
    out += character;
  }
  return sequence.length;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) i += AppendCharacter(out, text.substr(i));
  return out;
}

}  // namespace digipat
