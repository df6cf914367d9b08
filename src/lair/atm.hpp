#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Conan's bank machine: a fee of 1% of the bank (at most 5,000,000) per visit, then deposits and
// withdrawals with both balances limited to two billion.
void Atm_Service(Session& session);
// Take half of the gold (gems); callers print one blank line before and store the LORD record.
void Gold_Theft(Session& session);
void Gem_Theft(Session& session);
// What the Lair's guards take from a player they caught: half the gold, then half the gems, each
// only when there is some (with its blank line before). The caller stores the records.
void Guards_Take_Half(Session& session);

// The bank machine's rules.

// The fee of a visit with money in the bank: 1% of the balance (remainder dropped), at most
// 5,000,000; a balance of 1 to 99 pays nothing and may still use the machine.
std::int32_t Atm_Service_Fee(std::int32_t bank);
// What a theft takes: half, the fraction cut off.
std::int32_t Theft_Share(std::int32_t amount);

}  // namespace murk
