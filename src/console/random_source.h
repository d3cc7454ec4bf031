// The shared random source: a 24-bit state, its seed and its draws.
#pragma once

#include <cstdint>

namespace grolk {

// Anything that hands out the program's random numbers in [0, 1).
class RandomUnitSource {
 public:
  virtual ~RandomUnitSource() = default;
  // Returns the next random number of the sequence, in [0, 1).
  virtual float RandomUnit() = 0;
};

// The program's single random state: a 24-bit linear congruential generator.
class RandomSource final : public RandomUnitSource {
 public:
  static constexpr std::uint32_t StartingState = 0x050000;

  // Mixes the bits of a clock reading into the state; the low 8 bits survive.
  void SeedRandom(float seed);
  // Steps the state and returns it as state / 2^24 (exact in single precision).
  float RandomUnit() override;

  std::uint32_t state() const { return state_; }
  void set_state(std::uint32_t state) { state_ = state & StateMask; }

 private:
  static constexpr std::uint32_t StateMask = 0xFFFFFF;
  std::uint32_t state_ = StartingState;
};

// Returns floor(unit × count) + 1, with the product formed exactly: 1..count.
int RandomChoice(float unit, int count);

// Draws one random number and turns it into a position 1..count.
int RandomChoice(RandomUnitSource& source, int count);

}  // namespace grolk
