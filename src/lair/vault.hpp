#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The clan's vault behind key 1: up to two tries a day at the three codes; a right combination is
// a robbery that succeeds one time in four and otherwise ends in a beating (with death, thefts,
// the fairy and Conan). Both outcomes leave the Lair. The menu has already refused a vault robbed
// earlier today and a third visit.
void The_Vault(Session& session);

// Key H: the door at the end of the hidden hallway, where the vault codes are to be had for a
// night with Leland's wife (Leland, for a female player), and the execution that follows unless
// Conan steps in. The menu has already turned away a player who paid the price earlier today.
void Hall_Of_Illusions(Session& session);

}  // namespace murk
