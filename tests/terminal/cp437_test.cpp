// Tests of the PC character set's glyphs, both ways.
#include "terminal/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace digipat {
namespace {

constexpr int kCodeCount = 256;

TEST(Cp437, EveryCodeHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  for (int code = 0; code < kCodeCount; ++code) {
    // insert() reports false for a code point already seen, so a failure names the later code of a
    // clashing pair. Without distinct code points the reverse map could not give every code back.
    EXPECT_TRUE(seen.insert(Cp437CodePoint(static_cast<std::uint8_t>(code))).second)
        << "code " << code;
  }
}

TEST(Cp437, KnownGlyphs) {
  // The samples include places where a guess goes wrong: 127 is the house glyph and not a delete
  // control, and 225 is the German sharp s, not the Greek beta.
  const struct {
    int code;
    char32_t code_point;
  } cases[] = {{1, 0x263A},   {2, 0x263B},   {3, 0x2665},   {8, 0x25D8},   {13, 0x266A},
               {27, 0x2190},  {32, 0x20},    {65, 'A'},     {126, '~'},    {127, 0x2302},
               {128, 0x00C7}, {176, 0x2591}, {196, 0x2500}, {219, 0x2588}, {225, 0x00DF},
               {227, 0x03C0}, {254, 0x25A0}, {255, 0x00A0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437CodePoint(static_cast<std::uint8_t>(c.code)), c.code_point) << "code " << c.code;
  }
}

TEST(Cp437, Utf8FormsHoldNoControlByteAndDecodeBack) {
  for (int code = 0; code < kCodeCount; ++code) {
    Utf8Bytes bytes{};
    const std::size_t length = Cp437Utf8(static_cast<std::uint8_t>(code), bytes);
    // These are ASSERTs because the length bounds the loops below and picks the lead-byte mask.
    ASSERT_GE(length, 1U);
    ASSERT_LE(length, 3U);
    for (std::size_t i = 0; i < length; ++i) {
      // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
      // without the cast.
      const auto byte = static_cast<unsigned char>(bytes[i]);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "code " << code << " byte " << i;
    }
    // Decode independently of the encoder.
    char32_t decoded = 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (length == 1) {
      decoded = lead;
    } else {
      // The mask strips the length bits of the lead byte, and each further byte adds six bits. For
      // the full block, E2 96 88: 0xE2 & 0x0F = 2, then (2 << 6) | 0x16 = 0x96, then (0x96 << 6) |
      // 0x08 = 0x2588.
      decoded = lead & (length == 2 ? 0x1F : 0x0F);
      for (std::size_t i = 1; i < length; ++i) {
        decoded = (decoded << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
      }
    }
    EXPECT_EQ(decoded, Cp437CodePoint(static_cast<std::uint8_t>(code))) << "code " << code;
  }
}

TEST(Cp437, AsciiFormsArePrintableAndKeepAscii) {
  for (int code = 0; code < kCodeCount; ++code) {
    const char ascii = Cp437Ascii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << "code " << code;
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(ascii, static_cast<char>(code));
    }
  }
  EXPECT_EQ(Cp437Ascii(0x82), 'e');  // e acute
  EXPECT_EQ(Cp437Ascii(0xC4), '-');  // horizontal line
  EXPECT_EQ(Cp437Ascii(0xB3), '|');  // vertical line
  EXPECT_EQ(Cp437Ascii(0), ' ');
}

TEST(Cp437, ReverseMapInvertsTheTable) {
  for (int code = 0; code < kCodeCount; ++code) {
    const auto back = Cp437FromCodePoint(Cp437CodePoint(static_cast<std::uint8_t>(code)));
    // An ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
  // Code points outside the set must give no value, not a substitute. The last one does not fit in
  // 16 bits.
  EXPECT_FALSE(Cp437FromCodePoint(0x20AC).has_value());  // euro sign
  EXPECT_FALSE(Cp437FromCodePoint(0x4E2D).has_value());
  EXPECT_FALSE(Cp437FromCodePoint(0x1F600).has_value());
}

}  // namespace
}  // namespace digipat
