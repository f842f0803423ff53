// The glyphs of the PC character set in Unicode and ASCII.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace digipat {

// The IBM PC character set: every code 0..255 is a glyph, the codes below 32
// and 127 included (1 is a smiling face, 127 a house).

constexpr std::size_t kMaxUtf8Length = 4;
using Utf8Bytes = std::array<char, kMaxUtf8Length>;

// The Unicode code point of the glyph of `code`. Code 0 is a blank distinct
// from the space (32) and the no-break space (255).
char32_t Cp437CodePoint(std::uint8_t code);

// The UTF-8 form of the glyph of `code` into `out`; returns its length (1 to 3).
// No byte of it is below 0x20 or equal to 0x7F.
std::size_t Cp437Utf8(std::uint8_t code, Utf8Bytes& out);

// The nearest printable ASCII character (0x20..0x7E) to the glyph of `code`,
// for a terminal that cannot show UTF-8.
char Cp437Ascii(std::uint8_t code);

// The code whose glyph is `code_point`, if the character set has it.
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t code_point);

// Writes the UTF-8 form of any code point below 0x110000; returns its length.
std::size_t EncodeUtf8(char32_t code_point, Utf8Bytes& out);

}  // namespace digipat
