// Tests of the key decoder: terminal byte sequences to keys.
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace digipat {
namespace {

DecodedKey K(Key key) { return DecodedKey{DecodedKey::Kind::kKey, key}; }
DecodedKey C(std::uint8_t code) { return K(Key::Character(code)); }
// The code carries the number of a function key or the character of an Alt key, and stays 0 for
// the other named keys.
DecodedKey N(NamedKey named, std::uint8_t code = 0) { return K(Key::Named(named, code)); }
// Results are compared as whole values, so a refusal is expected to carry a default Key.
const DecodedKey kRefused{DecodedKey::Kind::kRefused, Key{}};

// Keys are drained after each byte. Neither EndOfRead nor FlushIncomplete is called, so an
// unfinished sequence stays pending in the caller's decoder and a later call can complete it.
std::vector<DecodedKey> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<DecodedKey> keys;
  for (char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte));
    DecodedKey key;
    while (decoder.Next(key)) keys.push_back(key);
  }
  return keys;
}

std::vector<DecodedKey> DecodeAll(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  std::vector<DecodedKey> keys = Decode(decoder, bytes);
  // Stands for the timeout: a lone Esc comes out only now, as code 27. EndOfRead is not called
  // here, so Esc followed by 7 gives two keys, while DecodeReads gives Alt+7 for the same bytes in
  // one read.
  decoder.FlushIncomplete();
  DecodedKey key;
  while (decoder.Next(key)) keys.push_back(key);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, PlainBytes) {
  // Enter (13) and line feed (10) must stay distinct, while bytes 0x7F and 0x08 both become 8. The
  // control-key string is given its length, 4, because its last byte is a NUL that would otherwise
  // end it early.
  RunCases({
      {"letters", "a1Z", {C('a'), C('1'), C('Z')}},
      {"enter is carriage return", "\r", {C(13)}},
      {"line feed stays Ctrl+J", "\n", {C(10)}},
      {"delete byte is backspace", "\x7f", {C(8)}},
      {"ctrl+h is backspace", "\x08", {C(8)}},
      {"ctrl keys", std::string("\x03\x13\x10\x00", 4), {C(3), C(19), C(16), C(0)}},
      {"tab", "\t", {C(9)}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  using NK = NamedKey;
  // The modifier parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl, 6 is
  // Ctrl+Shift and is read as Ctrl, 2 is Shift and is ignored on an arrow, and 3 is Alt and gives
  // kOther. The keypad finals are the character plus 0x40: 'p' (0x70) is '0' (0x30), 'k' (0x6B) is
  // '+' (0x2B) and 'M' (0x4D) is 13.
  RunCases({
      {"csi arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {N(NK::kUp), N(NK::kDown), N(NK::kRight), N(NK::kLeft)}},
      {"ss3 arrows", "\x1bOA\x1bOD", {N(NK::kUp), N(NK::kLeft)}},
      {"csi home end", "\x1b[H\x1b[F", {N(NK::kHome), N(NK::kEnd)}},
      {"ss3 home end", "\x1bOH\x1bOF", {N(NK::kHome), N(NK::kEnd)}},
      {"vt home end",
       "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {N(NK::kHome), N(NK::kEnd), N(NK::kHome), N(NK::kEnd)}},
      {"ins del", "\x1b[2~\x1b[3~", {N(NK::kInsert), N(NK::kDelete)}},
      {"page keys", "\x1b[5~\x1b[6~", {N(NK::kPageUp), N(NK::kPageDown)}},
      {"ctrl arrows", "\x1b[1;5D\x1b[1;5C", {N(NK::kCtrlLeft), N(NK::kCtrlRight)}},
      {"ctrl+shift left", "\x1b[1;6D", {N(NK::kCtrlLeft)}},
      {"ctrl home end", "\x1b[1;5H\x1b[1;5F", {N(NK::kCtrlHome), N(NK::kCtrlEnd)}},
      {"ctrl vt home end", "\x1b[1;5~\x1b[4;5~", {N(NK::kCtrlHome), N(NK::kCtrlEnd)}},
      {"ctrl page keys", "\x1b[5;5~\x1b[6;5~", {N(NK::kCtrlPageUp), N(NK::kCtrlPageDown)}},
      {"rxvt ctrl forms", "\x1b[5^\x1b[8^", {N(NK::kCtrlPageUp), N(NK::kCtrlEnd)}},
      {"shift arrow is plain", "\x1b[1;2D", {N(NK::kLeft)}},
      {"alt arrow is other", "\x1b[1;3D", {N(NK::kOther)}},
      {"ctrl up is other", "\x1b[1;5A", {N(NK::kOther)}},
      {"shift tab", "\x1b[Z", {N(NK::kShiftTab)}},
      {"keypad enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", {C(13), C('0'), C('9'), C('+')}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  using NK = NamedKey;
  // The numbers before ~ have gaps, so no single offset fits: 15 is F5 (less 10), 17 is F6 (less
  // 11) and 23 is F11 (less 12). A modified key keeps its number but not which modifier was held:
  // 24;3 gives kModifiedFunction 12.
  RunCases({
      {"ss3 f1-f4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {N(NK::kFunction, 1), N(NK::kFunction, 2), N(NK::kFunction, 3), N(NK::kFunction, 4)}},
      {"vt f1 f5 f6 f10 f11 f12",
       "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {N(NK::kFunction, 1), N(NK::kFunction, 5), N(NK::kFunction, 6), N(NK::kFunction, 10),
        N(NK::kFunction, 11), N(NK::kFunction, 12)}},
      {"linux console f1 f5", "\x1b[[A\x1b[[E", {N(NK::kFunction, 1), N(NK::kFunction, 5)}},
      {"modified f keys",
       "\x1b[1;5P\x1b[15;2~\x1b[24;3~\x1bO5S",
       {N(NK::kModifiedFunction, 1), N(NK::kModifiedFunction, 5), N(NK::kModifiedFunction, 12),
        N(NK::kModifiedFunction, 4)}},
  });
}

TEST(KeyDecoder, EscapeAndAlt) {
  using NK = NamedKey;
  // After Esc a letter makes an Alt character and a dot makes kOther, but a digit or a control key
  // leaves Esc as a key of its own. A sequence that is broken, unknown or too long vanishes
  // without taking the key after it. The literal is split before the 7 because a hex escape would
  // otherwise take that digit in.
  RunCases({
      {"lone esc after timeout", "\x1b", {C(27)}},
      {"esc esc", "\x1b\x1b", {C(27), C(27)}},
      {"alt letter", "\x1bx", {N(NK::kAltCharacter, 'x')}},
      {"alt punctuation", "\x1b.", {N(NK::kOther)}},
      {"esc among other keys",
       "12\x1b"
       "7",
       {C('1'), C('2'), C(27), C('7')}},
      {"esc before a control key", "\x1b\r", {C(27), C(13)}},
      {"alt [ by timeout", "\x1b[", {N(NK::kOther)}},
      {"alt O by timeout", "\x1bO", {N(NK::kAltCharacter, 'O')}},
      {"broken sequence keeps the next key", "\x1b[1;\r", {C(13)}},
      {"replies are dropped", "\x1b[?1;2c\x1b[<0;3;4Ma", {C('a')}},
      {"unknown final dropped", "\x1b[200~x\x1b[201~", {C('x')}},
      {"overlong sequence dropped", "\x1b[11111111111111111111111~b", {C('b')}},
  });
}

// Each string one read, as the terminal delivered it; then the timeout.
std::vector<DecodedKey> DecodeReads(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  DecodedKey key;
  for (const std::string& read : reads) {
    const std::vector<DecodedKey> part = Decode(decoder, read);
    keys.insert(keys.end(), part.begin(), part.end());
    // Only the end of a read shows that Esc and one key came alone, so a pair held back is settled
    // here. Its keys are drained before the next read's bytes go in, which keeps the order.
    decoder.EndOfRead();
    while (decoder.Next(key)) keys.push_back(key);
  }
  // The flush waits until after the last read. Done after each read, it would break up a cursor
  // sequence that arrives in pieces.
  decoder.FlushIncomplete();
  while (decoder.Next(key)) keys.push_back(key);
  return keys;
}

TEST(KeyDecoder, AltKeyIsEscAndOneKeyAloneInARead) {
  using NK = NamedKey;
  // The same bytes mean different things by their grouping: Esc 7 as a whole read is Alt+7, but
  // with an x behind it in the same read it is three keys. An Esc that ends one read does not pair
  // with a digit in the next, yet it still joins with "[1;5" and "D" into one Ctrl+Left.
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::vector<DecodedKey> keys;
  } cases[] = {
      {"alt digit",
       {"\x1b"
        "7"},
       {N(NK::kAltCharacter, '7')}},
      {"alt letters one by one",
       {"\x1bx", "\x1by"},
       {N(NK::kAltCharacter, 'x'), N(NK::kAltCharacter, 'y')}},
      {"alt punctuation", {"\x1b,"}, {N(NK::kOther)}},
      {"pasted esc and digit",
       {"12\x1b"
        "7"},
       {C('1'), C('2'), C(27), C('7')}},
      {"a key after the pair",
       {"\x1b"
        "7x"},
       {C(27), C('7'), C('x')}},
      {"esc at the end of a read, key in the next", {"a\x1b", "7"}, {C('a'), C(27), C('7')}},
      {"esc then a non-ascii character", {"\x1b\xc3\xa9"}, {C(27), C(0x82)}},
      {"cursor key after typing", {"ab\x1b[D"}, {C('a'), C('b'), N(NK::kLeft)}},
      {"cursor key split over reads", {"\x1b", "[1;5", "D"}, {N(NK::kCtrlLeft)}},
      {"two esc", {"\x1b\x1b"}, {C(27), C(27)}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeReads(c.reads), c.keys) << c.name;
}

TEST(KeyDecoder, IncompleteUntilFlushed) {
  KeyDecoder decoder;
  // Decode never flushes, so the decoder must hold the Esc over three calls and report it through
  // Incomplete() until the final D arrives.
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(decoder.Incomplete());
  EXPECT_TRUE(Decode(decoder, "[1;5").empty());
  EXPECT_TRUE(decoder.Incomplete());
  EXPECT_EQ(Decode(decoder, "D"), std::vector<DecodedKey>{N(NamedKey::kCtrlLeft)});
  EXPECT_FALSE(decoder.Incomplete());
  // 0xC3 opens a two-byte character, so it waits like an unfinished escape sequence. Flushed, it
  // gives a refusal, where a lone Esc would give a key.
  EXPECT_TRUE(Decode(decoder, "\xc3").empty());
  EXPECT_TRUE(decoder.Incomplete());
  decoder.FlushIncomplete();
  DecodedKey key;
  ASSERT_TRUE(decoder.Next(key));
  EXPECT_EQ(key, kRefused);
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, Utf8ThroughTheCharacterSet) {
  // A well-formed character outside the set gives one refusal, however many bytes it has. E0 80 A0
  // would decode to 0x20 and must not pass as a space; ED A0 80 would give the surrogate 0xD800. A
  // character cut short is refused and the ASCII byte that cut it is still delivered. C0 and FF
  // cannot begin a character, so each is refused by itself.
  RunCases({
      {"e acute", "\xc3\xa9", {C(0x82)}},
      {"full block", "\xe2\x96\x88", {C(219)}},
      {"smiling face", "\xe2\x98\xba", {C(1)}},
      {"no-break space", "\xc2\xa0", {C(255)}},
      {"euro sign refused", "\xe2\x82\xac", {kRefused}},
      {"emoji refused", "\xf0\x9f\x98\x80", {kRefused}},
      {"stray continuation",
       "\x80"
       "a",
       {kRefused, C('a')}},
      {"cut short by ascii",
       "\xc3"
       "a",
       {kRefused, C('a')}},
      {"overlong form", "\xe0\x80\xa0", {kRefused}},
      {"surrogate", "\xed\xa0\x80", {kRefused}},
      {"invalid lead", "\xc0\xff", {kRefused, kRefused}},
  });
}

TEST(KeyDecoder, Latin1WithoutUtf8) {
  // With UTF-8 off each byte is its own code point: 0xE9 is e acute, code 0x82 in the PC set, and
  // 0xA0 is the no-break space, code 255. 0xA4, the currency sign, has no place in that set and is
  // refused.
  EXPECT_EQ(DecodeAll("\xe9\xa0", false), (std::vector<DecodedKey>{C(0x82), C(255)}));
  EXPECT_EQ(DecodeAll("\xa4", false), std::vector<DecodedKey>{kRefused});
}

}  // namespace
}  // namespace digipat
