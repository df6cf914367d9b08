#pragma once

#include "core/session.hpp"

namespace murk {

// Reads MURKHOL3.DAT, repairs what is wrong (with its notices), rewrites it when it repaired
// something, and sets Test_Bbs, Sysop_Player and Verbose_Mode. A missing file is reported and ends
// the program.
void Read_Config(Session& session);
void Write_Config(Session& session);

}  // namespace murk
