#pragma once

#include "core/session.hpp"

namespace murk {

// Key H: the door at the end of the hidden hallway, where the vault codes are to be had for a
// night with Leland's wife (Leland, for a female player), and the execution that follows unless
// Conan steps in. The menu has already turned away a player who paid the price earlier today.
void Hall_Of_Illusions(Session& session);

}  // namespace murk
