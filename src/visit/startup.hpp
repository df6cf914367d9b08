#pragma once

#include <string>

#include "core/session.hpp"

// A visit's start: from the loaded LORD record to the entrance encounter and the Lair menu.
namespace murk {

// Runs the visit; never returns (every way out ends the program).
[[noreturn]] void Igm_Main(Session& session);
void Scan_Out_Files(Session& session);
void Show_Credits(Session& session);
[[noreturn]] void Enter_Lair(Session& session);

// The start's rules.

// The vault's codes of a visit: three draws of Vault_Code_Draws numbers (0 to 98), each written
// with two digits.
inline constexpr int Vault_Code_Draws = 99;
std::string Vault_Code_Of(int draw);
// At the entrance, every time the player comes along the forest path: a draw of Amulet_Draws
// numbers (0 to 3) finds the amulet on a 2, one time in four; any other meets the stranger.
inline constexpr int Amulet_Draws = 4;
bool Amulet_Found(int draw);

}  // namespace murk
