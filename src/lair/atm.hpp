#pragma once

#include <cstdint>
#include <optional>

#include "core/session.hpp"

namespace murk {

// Conan's bank machine: a fee of 1% of the bank (at most 5,000,000) per visit, then deposits and
// withdrawals with both balances limited to two billion.
void Atm_Service(Session& session);
// Take half of the gold (gems) and say so; callers print one blank line before and store the
// LORD record.
void Gold_Theft(Session& session);
void Gem_Theft(Session& session);
// Their two halves, for an event that stores a theft before the pauses that come before its
// report: the theft (nothing shown, nothing stored), and the report.
struct Theft {
  std::int32_t stolen;
  std::int32_t left;
};
Theft Steal_Half_Gold(Session& session);
Theft Steal_Half_Gems(Session& session);
void Show_Gold_Theft(Terminal& door, const Theft& theft);
void Show_Gem_Theft(Terminal& door, const Theft& theft);

// What the Lair's guards take from a player they caught: half the gold, then half the gems, each
// only when there is some. The caller stores the records; the report gives each theft its blank
// line before.
struct Guards_Haul {
  std::optional<Theft> gold;
  std::optional<Theft> gems;
};
Guards_Haul Guards_Take_Half(Session& session);
void Show_Guards_Haul(Terminal& door, const Guards_Haul& haul);

// The bank machine's rules.

// The fee of a visit with money in the bank: 1% of the balance (remainder dropped), at most
// 5,000,000; a balance of 1 to 99 pays nothing and may still use the machine.
std::int32_t Atm_Service_Fee(std::int32_t bank);
// What a theft takes: half, the fraction cut off.
std::int32_t Theft_Share(std::int32_t amount);

}  // namespace murk
