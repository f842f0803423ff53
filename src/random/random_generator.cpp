// RandomState and the four generator operations.
#include "random/random_generator.hpp"

#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

// Advances a 24-bit linear congruential state and scales it to floats below 1. Both reseeds go
// through SetSeedBits, which keeps the low byte, so earlier draws still influence the sequence
// after a reseed. A negative argument to RandomWithArgument instead replaces the whole state
// before stepping, so the result depends on that argument alone.
constexpr std::uint32_t kLowByteMask = 0xFF;

void SetSeedBits(std::uint32_t& state, std::uint32_t pattern16) {
  state = (state & kLowByteMask) | ((pattern16 & 0xFFFF) << 8);
}

}  // namespace

float RandomGenerator::CurrentValue() const {
  // The state has at most 24 significant bits, so the quotient is exact.
  return static_cast<float>(state_) / kScale;
}

float RandomGenerator::NextRandom() {
  // Unsigned overflow wraps modulo 2^32, a multiple of 2^24, so the mask still yields the exact
  // remainder.
  state_ = (state_ * kMultiplier + kIncrement) & kStateMask;
  return CurrentValue();
}

void RandomGenerator::ReseedFromInteger(std::int16_t seed) {
  SetSeedBits(state_, static_cast<std::uint16_t>(seed));
}

float RandomGenerator::RandomWithArgument(float x) {
  const auto bits = BitCast<std::uint32_t>(x);
  if ((bits >> 16) == 0) return CurrentValue();
  if ((bits >> 31) != 0) {
    const std::uint32_t b0 = bits & 0xFF;
    const std::uint32_t b1 = (bits >> 8) & 0xFF;
    const std::uint32_t b2 = (bits >> 16) & 0xFF;
    const std::uint32_t b3 = bits >> 24;
    // For -1.0F (0xBF800000) this gives 0x800000 + 0xBF = 0x8000BF; adding b3 can carry past 24
    // bits, hence the mask.
    state_ = (b0 + 256 * b1 + 65'536 * b2 + b3) & kStateMask;
  }
  return NextRandom();
}

void RandomGenerator::ReseedFromNumber(double n) {
  const auto bits = BitCast<std::uint64_t>(n);
  const auto high_word = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto top_word = static_cast<std::uint32_t>(bits >> 48);
  SetSeedBits(state_, high_word ^ top_word);
}

}  // namespace digipat
