// KeyDecoder: terminal input bytes to keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/console_host.hpp"
#include "terminal/ring_queue.hpp"

namespace digipat {

// One result of decoding: a key, or a typed character that the character set
// does not have (the host answers it with the bell).
struct DecodedKey {
  enum class Kind : std::uint8_t { kKey, kRefused };
  Kind kind = Kind::kKey;
  Key key;
  bool operator==(const DecodedKey&) const = default;
};

// Turns terminal input bytes into keys, one byte at a time, with no I/O of its
// own: xterm, VT and Linux console forms of the cursor, editing and function
// keys with their modifiers, UTF-8 characters (or, without UTF-8, Latin-1
// bytes) mapped to the IBM PC character set, and Alt+key as ESC and the key.
//
// An ESC may start a sequence or be the Esc key alone: while the bytes held so
// far could still grow into a longer sequence, Incomplete() is true; when no
// further byte comes within a short time the caller calls FlushIncomplete(),
// which decodes the held bytes as they stand (ESC alone is the Esc key).
//
// Terminals send Alt+key as one write of ESC and the key, so Alt+key is taken
// only from a read of exactly those two bytes (the caller calls EndOfRead()
// after the bytes of each read); an ESC among other keys, as in a paste, is
// the Esc key.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void Feed(std::uint8_t byte);
  // The bytes fed since the last call were one read.
  void EndOfRead();
  // Also ends the read.
  void FlushIncomplete();
  bool Incomplete() const { return state_ != State::kGround; }

  // Takes the next decoded key; false when none is left.
  bool Next(DecodedKey& out) { return output_.Pop(out); }

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,
    kAltKey,  // ESC and a printable byte opened the read: Alt+key if nothing follows
    kCsi,
    kSs3,
    kLinuxFunction,
    kUtf8,
  };

  static constexpr std::size_t kMaxSequenceLength = 16;
  static constexpr std::size_t kOutputCapacity = 8;

  void Ground(std::uint8_t byte);
  void Escape(std::uint8_t byte);
  void EscapeAndKey();
  void Sequence(std::uint8_t byte);
  void Utf8(std::uint8_t byte);
  void FinishCsi(std::uint8_t final_byte);
  void FinishSs3(std::uint8_t final_byte);
  void FinishTilde(int number, int bits, bool ctrl_form, bool shift_form);
  void EmitKey(Key key);
  void EmitCharacter(char32_t code_point);
  void EmitRefused();
  void Push(const DecodedKey& decoded);
  // The numbers of a parameter string "1;5": returns how many were read.
  std::size_t Parameters(std::array<int, 2>& numbers) const;

  bool utf8_;
  State state_ = State::kGround;
  std::size_t read_position_ = 0;  // of the byte being decoded, in its read
  bool escape_opens_read_ = false;
  std::uint8_t alt_key_ = 0;
  std::array<char, kMaxSequenceLength> sequence_{};
  std::size_t sequence_length_ = 0;
  bool sequence_private_ = false;
  bool sequence_overlong_ = false;
  char32_t code_point_ = 0;
  int utf8_remaining_ = 0;
  char32_t utf8_minimum_ = 0;
  RingQueue<DecodedKey, kOutputCapacity> output_;
};

}  // namespace digipat
