/*
 * Spreads one seed over four state words and draws bounded integers from them. Each step changes
 * the state, so results depend on the order of draws.
 */
#include "platform/random.hpp"

#include <random>

namespace murk {
namespace {

std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(std::uint64_t seed) {
  for (auto& word : state_)
    word = splitmix(seed);
}

// xoshiro256**
std::uint64_t Random::next() {
  std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Random::Draw(int n) {
  if (n < 1) return 0;
  auto bound = static_cast<std::uint64_t>(n);
  // Rejection keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  // For n = 6 the remainder is 3, so limit is a multiple of 6 and the top 4 values are redrawn.
  std::uint64_t value;
  do
    value = next();
  while (value >= limit);
  return static_cast<int>(value % bound);
}

std::uint64_t Fresh_Seed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace murk
