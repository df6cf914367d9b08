#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/session.hpp"

namespace murk {

// The clan's vault behind key 1: up to two tries a day at the three codes; a right combination is
// a robbery that succeeds one time in four and otherwise ends in a beating (with death, thefts,
// the fairy and Conan). Both outcomes leave the Lair. The menu has already refused a vault robbed
// earlier today and a third visit.
void The_Vault(Session& session);

// The three codes as the lock and the screens show them: "07 42 00".
std::string Vault_Codes_Text(const std::array<std::string, 3>& codes);

}  // namespace murk
