// KeyDecoder: terminal input bytes to keys.
#include "terminal/key_decoder.hpp"

#include <string_view>

#include "console/control_codes.hpp"
#include "terminal/cp437.hpp"

namespace digipat {

namespace {

// A state machine turns each input byte into zero or more queued results. Feed() hands the byte to
// the handler of the current state; Ground() opens escapes and multi-byte characters, and the
// other states collect bytes until one completes or breaks the form. Handlers return to the ground
// state before they pass a byte on, because Ground() may open a new state. What the bytes alone
// cannot settle waits for EndOfRead() or FlushIncomplete(), and the caller must empty the queue
// after every byte.
constexpr std::uint8_t kAsciiLimit = 0x80;

// Modifier bits of the xterm parameter "1 + bits".
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

bool IsAlphanumeric(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

bool IsPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte < kDeleteCode; }
bool IsSequenceByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

Key Named(NamedKey key, std::uint8_t code = 0) { return Key::Named(key, code); }
Key Other() { return Key::Named(NamedKey::kOther); }

// Up, Down, Right, Left, Home and End in their letter forms (A B C D H F).
bool CursorLetterKey(std::uint8_t final_byte, int bits, Key& key) {
  const bool ctrl = (bits & kCtrlBit) != 0;
  const bool alt = (bits & kAltBit) != 0;
  NamedKey plain;
  NamedKey with_ctrl;
  switch (final_byte) {
    case 'A':
      plain = NamedKey::kUp, with_ctrl = NamedKey::kOther;
      break;
    case 'B':
      plain = NamedKey::kDown, with_ctrl = NamedKey::kOther;
      break;
    case 'C':
      plain = NamedKey::kRight, with_ctrl = NamedKey::kCtrlRight;
      break;
    case 'D':
      plain = NamedKey::kLeft, with_ctrl = NamedKey::kCtrlLeft;
      break;
    case 'H':
      plain = NamedKey::kHome, with_ctrl = NamedKey::kCtrlHome;
      break;
    case 'F':
      plain = NamedKey::kEnd, with_ctrl = NamedKey::kCtrlEnd;
      break;
    case 'E':
      key = Other();
      return true;  // keypad 5
    default:
      return false;
  }
  // Ctrl wins over Alt, and Shift is ignored: bits 4 with 'C' give kCtrlRight, bits 1 with 'C'
  // plain kRight.
  key = Named(ctrl ? with_ctrl : (alt ? NamedKey::kOther : plain));
  return true;
}

// F1 to F4 in their letter forms (P Q R S).
bool FunctionLetterKey(std::uint8_t final_byte, int bits, Key& key) {
  if (final_byte < 'P' || final_byte > 'S') return false;
  const auto number = static_cast<std::uint8_t>(final_byte - 'P' + 1);
  key = Named(bits != 0 ? NamedKey::kModifiedFunction : NamedKey::kFunction, number);
  return true;
}

// The function key number of a "CSI n ~" code, or 0.
int FunctionNumber(int code) {
  // The codes skip 16 and 22, so each group has its own offset: 15 - 10 = 5, 17 - 11 = 6, 23 - 12
  // = 11.
  if (code >= 11 && code <= 15) return code - 10;  // F1 to F5
  if (code >= 17 && code <= 21) return code - 11;  // F6 to F10
  if (code == 23 || code == 24) return code - 12;  // F11, F12
  return 0;
}

// The bits of an xterm modifier parameter (1 = none).
int ModifierBits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      Escape(byte);
      break;
    case State::kAltKey:
      // A third byte in the same read disproves Alt+key, so the two held bytes become keys of
      // their own before this one is decoded.
      EscapeAndKey();
      Ground(byte);
      break;
    case State::kCsi:
    case State::kSs3:
      Sequence(byte);
      break;
    case State::kLinuxFunction:
      state_ = State::kGround;
      // The form is ESC [ [ and a letter: 'C' gives 'C' - 'A' + 1 = 3, F3. Other final bytes are
      // swallowed; a byte that cannot end a sequence is decoded afresh.
      if (byte >= 'A' && byte <= 'E') {
        EmitKey(Named(NamedKey::kFunction, static_cast<std::uint8_t>(byte - 'A' + 1)));
      } else if (!IsFinalByte(byte)) {
        Ground(byte);
      }
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
  }
  // Counted after the decoding, so the handlers see a zero-based index: an ESC that opens the read
  // is at 0, its key at 1.
  ++read_position_;
}

void KeyDecoder::EndOfRead() {
  read_position_ = 0;
  // Only a possible Alt+key is settled by the end of a read. A split sequence or UTF-8 character
  // stays held and goes on with the next read.
  if (state_ != State::kAltKey) return;
  state_ = State::kGround;
  EmitKey(IsAlphanumeric(alt_key_) ? Named(NamedKey::kAltCharacter, alt_key_) : Other());
}

// ESC and a byte that turned out not to be Alt+key: the Esc key, then the byte.
void KeyDecoder::EscapeAndKey() {
  state_ = State::kGround;
  EmitKey(Key::Character(kEscape));
  Ground(alt_key_);
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEscape) {
    state_ = State::kEscape;
    escape_opens_read_ = read_position_ == 0;
  } else if (byte == kDeleteCode) {
    EmitKey(Key::Character(kBackspace));
  } else if (byte < kAsciiLimit) {
    EmitKey(Key::Character(byte));
  } else if (!utf8_) {
    EmitCharacter(byte);  // Latin-1
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    // Lead bytes 0xC0 and 0xC1 are refused, since they could only encode ASCII in two bytes. The
    // minimum lets Utf8() reject longer forms of small code points. For 0xC3 0xA9 the lead leaves
    // 3, and (3 << 6) | 0x29 is 0xE9.
    state_ = State::kUtf8, code_point_ = byte & 0x1F, utf8_remaining_ = 1, utf8_minimum_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::kUtf8, code_point_ = byte & 0x0F, utf8_remaining_ = 2, utf8_minimum_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::kUtf8, code_point_ = byte & 0x07, utf8_remaining_ = 3, utf8_minimum_ = 0x10000;
  } else {
    EmitRefused();
  }
}

void KeyDecoder::Escape(std::uint8_t byte) {
  state_ = State::kGround;
  sequence_length_ = 0;
  sequence_private_ = false;
  sequence_overlong_ = false;
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    // Tested before Alt+key, so a lone Alt+O is held here as a sequence start until
    // FlushIncomplete() tells them apart.
    state_ = State::kSs3;
  } else if (escape_opens_read_ && read_position_ == 1 && IsPrintableAscii(byte)) {
    state_ = State::kAltKey;
    alt_key_ = byte;
  } else {
    EmitKey(Key::Character(kEscape));
    // After ESC ESC the first is the Esc key and the second opens a new escape.
    Ground(byte);
  }
}

void KeyDecoder::Sequence(std::uint8_t byte) {
  if (IsSequenceByte(byte)) {
    if (sequence_length_ == 0 && byte >= '<' && byte <= '?') sequence_private_ = true;
    // Bytes beyond the buffer are dropped but still consumed, so the whole sequence is discarded
    // at its final byte instead of its tail being typed as characters.
    if (sequence_length_ < sequence_.size()) {
      sequence_[sequence_length_++] = static_cast<char>(byte);
    } else {
      sequence_overlong_ = true;
    }
    return;
  }
  const State kind = state_;
  state_ = State::kGround;
  if (!IsFinalByte(byte)) {
    Ground(byte);  // a broken sequence: drop it, keep the byte
    return;
  }
  if (sequence_overlong_ || sequence_private_) return;  // replies and unknown forms
  if (kind == State::kSs3) {
    FinishSs3(byte);
  } else if (byte == '[' && sequence_length_ == 0) {
    state_ = State::kLinuxFunction;
  } else {
    FinishCsi(byte);
  }
}

std::size_t KeyDecoder::Parameters(std::array<int, 2>& numbers) const {
  std::size_t count = 0;
  int value = 0;
  bool digits = false;
  for (std::size_t i = 0; i < sequence_length_; ++i) {
    const char c = sequence_[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
      // Checked after every digit, so the value never passes 9999 and cannot overflow.
      if (value > 999) return 0;
    } else if (c == ';') {
      // An empty field counts as 1, so ";5" reads as 1 and 5. The count goes on past the array,
      // which lets callers reject sequences with too many numbers.
      if (count < numbers.size()) numbers[count] = digits ? value : 1;
      ++count;
      value = 0;
      digits = false;
    } else {
      return 0;  // intermediates: not a key
    }
  }
  if (digits) {
    if (count < numbers.size()) numbers[count] = value;
    ++count;
  }
  return count;
}

void KeyDecoder::FinishCsi(std::uint8_t final_byte) {
  std::array<int, 2> numbers{1, 1};
  const std::size_t count = Parameters(numbers);
  // No parameters at all is valid, as in ESC [ A; parameters that yield no number are not a key.
  if (sequence_length_ > 0 && count == 0) return;
  if (count > numbers.size()) return;
  // A single number before a letter is the modifier: ESC [ 5 C and ESC [ 1 ; 5 C both give bits 4,
  // Ctrl. In the tilde forms the first number names the key instead, so their bits are worked out
  // separately.
  const int bits = ModifierBits(count == 2 ? numbers[1] : (count == 1 ? numbers[0] : 1));
  Key key;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const bool ctrl_form = final_byte == '^' || final_byte == '@';
    const bool shift_form = final_byte == '$' || final_byte == '@';
    FinishTilde(numbers[0], count == 2 ? ModifierBits(numbers[1]) : 0, ctrl_form, shift_form);
  } else if (final_byte == 'Z') {
    EmitKey(Named(NamedKey::kShiftTab));
  } else if (CursorLetterKey(final_byte, bits, key) || FunctionLetterKey(final_byte, bits, key)) {
    EmitKey(key);
  }
}

void KeyDecoder::FinishTilde(int number, int bits, bool ctrl_form, bool shift_form) {
  // The final byte can carry modifiers by itself: ESC [ 5 ^ arrives with bits 0, gains Ctrl here
  // and becomes kCtrlPageUp.
  if (ctrl_form) bits |= kCtrlBit;
  if (shift_form) bits |= kShiftBit;
  if (const int function = FunctionNumber(number); function != 0) {
    EmitKey(Named(bits != 0 ? NamedKey::kModifiedFunction : NamedKey::kFunction,
                  static_cast<std::uint8_t>(function)));
    return;
  }
  NamedKey plain;
  // Insert and Delete leave this default in place, so with Ctrl they are reported as kOther.
  NamedKey with_ctrl = NamedKey::kOther;
  switch (number) {
    case 1:
    case 7:
      plain = NamedKey::kHome, with_ctrl = NamedKey::kCtrlHome;
      break;
    case 2:
      plain = NamedKey::kInsert;
      break;
    case 3:
      plain = NamedKey::kDelete;
      break;
    case 4:
    case 8:
      plain = NamedKey::kEnd, with_ctrl = NamedKey::kCtrlEnd;
      break;
    case 5:
      plain = NamedKey::kPageUp, with_ctrl = NamedKey::kCtrlPageUp;
      break;
    case 6:
      plain = NamedKey::kPageDown, with_ctrl = NamedKey::kCtrlPageDown;
      break;
    default:
      return;  // paste brackets and the like
  }
  if ((bits & kCtrlBit) != 0) {
    EmitKey(Named(with_ctrl));
  } else {
    EmitKey(Named((bits & kAltBit) != 0 ? NamedKey::kOther : plain));
  }
}

void KeyDecoder::FinishSs3(std::uint8_t final_byte) {
  std::array<int, 2> numbers{1, 1};
  const std::size_t count = Parameters(numbers);
  if (sequence_length_ > 0 && (count == 0 || count > numbers.size())) return;
  // The last number is the modifier, so ESC O 5 P and ESC O 1 ; 5 P both mean F1 with Ctrl.
  const int bits = ModifierBits(count == 0 ? 1 : numbers[count - 1]);
  Key key;
  if (CursorLetterKey(final_byte, bits, key) || FunctionLetterKey(final_byte, bits, key)) {
    EmitKey(key);
  } else if (final_byte == 'M') {
    EmitKey(Key::Character(kCarriageReturn));
  } else if (final_byte == 'X') {
    EmitKey(Key::Character('='));
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    // The application keypad: * + , - . / and the digits.
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    // The text is in the order of the final bytes: 'p' - 'j' = 6 picks '0', and 'y' - 'j' = 15
    // picks the last character, '9'.
    EmitKey(Key::Character(static_cast<std::uint8_t>(kKeypad[final_byte - 'j'])));
  }
}

void KeyDecoder::Utf8(std::uint8_t byte) {
  // A byte that does not continue the character ends it as refused, then is decoded itself, so a
  // key typed after a cut-off character is not lost.
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;
    EmitRefused();
    Ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ > 0) return;
  state_ = State::kGround;
  const bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  // Overlong forms fail the minimum: 0xE0 0x80 0xAF decodes to 0x2F, below 0x800.
  if (code_point_ < utf8_minimum_ || code_point_ > 0x10FFFF || surrogate) {
    EmitRefused();
  } else {
    EmitCharacter(code_point_);
  }
}

void KeyDecoder::FlushIncomplete() {
  if (state_ == State::kAltKey) {
    EndOfRead();
    return;
  }
  read_position_ = 0;
  const State state = state_;
  state_ = State::kGround;
  switch (state) {
    case State::kGround:
    case State::kAltKey:
      break;
    case State::kEscape:
      EmitKey(Key::Character(kEscape));
      break;
    case State::kCsi:
      // With parameters already held this is a cut-off sequence, dropped without a key.
      if (sequence_length_ == 0) EmitKey(Other());  // Alt+[
      break;
    case State::kSs3:
      if (sequence_length_ == 0) EmitKey(Named(NamedKey::kAltCharacter, 'O'));
      break;
    case State::kLinuxFunction:
      break;
    case State::kUtf8:
      EmitRefused();
      break;
  }
}

void KeyDecoder::EmitCharacter(char32_t code_point) {
  if (code_point < kAsciiLimit) {
    // ASCII keeps its value; other characters take the code of their glyph, so U+00E9 becomes
    // 0x82.
    EmitKey(Key::Character(static_cast<std::uint8_t>(code_point)));
  } else if (const auto code = Cp437FromCodePoint(code_point)) {
    EmitKey(Key::Character(*code));
  } else {
    EmitRefused();
  }
}

void KeyDecoder::EmitKey(Key key) { Push(DecodedKey{DecodedKey::Kind::kKey, key}); }

void KeyDecoder::EmitRefused() { Push(DecodedKey{DecodedKey::Kind::kRefused, Key{}}); }

void KeyDecoder::Push(const DecodedKey& decoded) {
  output_.Push(decoded);  // never full: the caller drains after every byte
}

}  // namespace digipat
