// The shared random source: a 24-bit state, its seed and its draws.
#include "console/random_source.h"

#include <cmath>

#include "console/float_conversion.h"

namespace grolk {

void RandomSource::SeedRandom(float seed) {
  // The seed is widened to a double; its top two 16-bit words are folded
  // together into bits 8..23 of the state.
  const auto bits = BitCopy<std::uint64_t>(static_cast<double>(seed));
  const auto top_word = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const auto next_word = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  state_ = ((top_word ^ next_word) << 8) | (state_ & 0xFF);
}

float RandomSource::RandomUnit() {
  constexpr std::uint64_t multiplier = 0xFD43FD;
  constexpr std::uint64_t increment = 0xC39EC3;
  state_ = static_cast<std::uint32_t>((state_ * multiplier + increment) & StateMask);
  return std::ldexp(static_cast<float>(state_), -24);
}

int RandomChoice(float unit, int count) {
  // A float in [0, 1) times a small count is exact in double precision, so
  // the floor never rounds up into count + 1.
  return static_cast<int>(std::floor(static_cast<double>(unit) * count)) + 1;
}

int RandomChoice(RandomUnitSource& source, int count) {
  return RandomChoice(source.RandomUnit(), count);
}

}  // namespace grolk
