#pragma once

#include <string>

#include "sysop/sysop_context.hpp"

namespace murk {

// The program title the dialogs and LORD's menu show: "`!Murkhollow`0 v3.00".
std::string Program_Title();

// INSTALL, CONFIG or REMOVE (in any letter case), each confirmed in a box first; Cancel there
// changes nothing.
void Sysop_Command(Sysop_Context& context, const std::string& command);

// A sysop command from start to end: Sysop_Command, and for REMOVE the clean-up after it.
void Run_Sysop_Command(Sysop_Context& context, const std::string& command);

}  // namespace murk
