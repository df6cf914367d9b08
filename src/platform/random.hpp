#pragma once

#include <cstdint>

namespace murk {

// The one source of chance of a run. A fixed seed gives the same sequence on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  // A uniform number 0 .. n-1 (0 when n < 1).
  int Draw(int n);

 private:
  std::uint64_t next();
  std::uint64_t state_[4];
};

// A seed from the operating system's entropy source.
std::uint64_t Fresh_Seed();

}  // namespace murk
