#pragma once

#include "support/visit_fixture.hpp"

namespace murk::test {

// Plays the whole visit on the fixture's session as the program does in module mode: the drop
// file and the player's record, the visit, and the exit steps. Returns the exit code.
int Run_Visit(Visit_Fixture& visit);

// Seeds whose first entrance draw (after the three vault codes) meets the stranger or finds the
// amulet.
inline constexpr std::uint64_t Seed_Stranger = 1;  // vault codes 76 73 41
inline constexpr std::uint64_t Seed_Amulet = 3;    // vault codes 65 37 32

}  // namespace murk::test
