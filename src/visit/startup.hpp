#pragma once

#include "core/session.hpp"

// A visit's start: from the loaded LORD record to the entrance encounter and the Lair menu.
namespace murk {

// Runs the visit; never returns (every way out ends the program).
[[noreturn]] void Igm_Main(Session& session);
void Scan_Out_Files(Session& session);
void Show_Credits(Session& session);
[[noreturn]] void Enter_Lair(Session& session);

}  // namespace murk
