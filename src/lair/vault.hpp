#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/session.hpp"

namespace murk {

// The clan's vault behind key 1: up to two tries a day at the three codes; a right combination is
// a robbery that succeeds one time in four and otherwise ends in a beating (with death, thefts,
// the fairy and Conan). Both outcomes leave the Lair.
void The_Vault(Session& session);
// The check before The_Vault: a vault robbed earlier today turns the player away at a cost in
// experience, the day's tries used up turn the player away at none. True when the vault may be
// tried.
bool Vault_Entry_Check(Session& session);

// The three codes as the lock and the screens show them: "07 42 00".
std::string Vault_Codes_Text(const std::array<std::string, 3>& codes);

// The vault's rules.

// Tries at the lock a day. A try is counted when the player sets about the lock, before the codes
// are asked for.
inline constexpr int Vault_Tries_Per_Day = 2;
// Whether the day's try with this number (1 for the first) may reach the lock.
bool Vault_Try_Allowed(int try_number);
// Shut for the rest of the day once robbed. It takes both marks, where the corridor closes on
// either: the record's mark counts only on a visit that knows the robbery as an earlier one (a
// repeat visit copies it at the start, a success in this visit sets it).
bool Vault_Closed_Today(bool robbed_today, bool robbed_earlier);
// With the right codes, a draw of 1 to Vault_Robbery_Draws (8) robs the vault when it is 3 or 5:
// one time in four.
inline constexpr int Vault_Robbery_Draws = 8;
bool Vault_Robbery_Succeeds(int draw);
// What a robbery takes: a fifth of the bank (fraction cut off), at most 100,000,000 and at least
// Level x 2,000, in gold; Level x Level x 2 gems, at least 25 and at most 250; each as far as the
// pouch still holds (nothing at its cap).
struct Vault_Loot {
  std::int32_t gold;
  std::int32_t gems;
  bool operator==(const Vault_Loot&) const = default;
};
Vault_Loot Vault_Loot_For(std::int32_t gold, std::int32_t gems, std::int32_t bank, int level);
// The guards' beating of a caught burglar: 99% of the hit points, rounded (halves to even).
std::int32_t Vault_Beating_Loss(std::int32_t hit_points);
// Experience lost when beaten to death in the vault: a tenth, fraction cut off.
std::int32_t Vault_Death_Loss(std::int32_t experience);
// Experience lost when turned away after the day's robbery: 2.5%, fraction cut off.
std::int32_t Vault_Refusal_Loss(std::int32_t experience);

}  // namespace murk
