#pragma once

#include <string>
#include <vector>

#include "sysop/sysop_context.hpp"

// REMOVE in its two stages: the removal takes the module's entries out of LORD's 3RDPARTY.DAT
// and puts a notice into LORD's daily news; the clean-up then offers to delete the module's data
// files and the OUT files it left in LORD's directory.
namespace murk {

// The removal. `program_path` is the program as started, made absolute: the entries it starts are
// the module's. Ends the program with Exit_Not_Installed when the module has no MURKHOL3.DAT.
void Uninstall(Sysop_Context& context, const std::string& program_path);
// The clean-up; nothing unless the removal read the configuration.
void Clean_Up_Data_Files(Sysop_Context& context);
// Deletes the OUT files OUT.0 to OUT.150 of LORD's directory whose first line is the module's,
// telling each step in plain lines on the screen.
void Delete_Out_Files(Sysop_Context& context);

// 3RDPARTY.DAT's lines without the entries whose command line starts `program_path` (each such
// line and the one after it, the entry's menu name). The rest keep their order.
std::vector<std::string> Lines_Without_Entries(const std::vector<std::string>& lines,
                                               const std::string& program_path,
                                               const std::string& lord_dir);

}  // namespace murk
