// RandomState and the four generator operations.
#pragma once

#include <cstdint>

namespace digipat {

// The one pseudo-random generator: a linear congruential generator over
// 24-bit states. It holds nothing but RandomState.
class RandomGenerator {
 public:
  static constexpr std::uint32_t kInitialState = 327'680;   // 0x050000
  static constexpr std::uint32_t kMultiplier = 16'598'013;  // 0xFD43FD
  static constexpr std::uint32_t kIncrement = 12'820'163;   // 0xC39EC3
  static constexpr std::uint32_t kStateMask = 0xFFFFFF;     // modulus 2^24
  static constexpr float kScale = 16'777'216.0F;            // 2^24

  // One step, then the new state / 2^24: a multiple of 2^-24 in [0, 1).
  float NextRandom();

  // Bits 8 to 23 become the 16-bit pattern of `seed`; bits 0 to 7 stay.
  void ReseedFromInteger(std::int16_t seed);

  // No step when the upper 16 bits of x are zero (the last value again); a
  // step when x is otherwise positive; with the sign bit set, the state is
  // first made from the four bytes of x.
  float RandomWithArgument(float x);

  // Bits 8 to 23 become (d4 + 256 d5) XOR (d6 + 256 d7) of the double's bytes.
  void ReseedFromNumber(double n);

  std::uint32_t RandomState() const { return state_; }
  void SetRandomState(std::uint32_t state) { state_ = state & kStateMask; }

 private:
  float CurrentValue() const;

  std::uint32_t state_ = kInitialState;
};

}  // namespace digipat
