#pragma once

#include <optional>
#include <string>

#include "common/igm_config.hpp"
#include "sysop/sysop_context.hpp"
#include "text/program_end.hpp"

// CONFIG: the sysop's LORD name, the BBS name and the two daily limits, changed in MURKHOL3.DAT.
namespace murk {

// The configuration file the module's own MURKHOL3.DAT points to: the one CONFIG changes.
std::string Configured_Config_File(const Igm_Config& config);

// The settings CONFIG would start from, read the way CONFIG reads them (each under its lock, taken
// through `locks`); nothing when a file is missing.
std::optional<Igm_Config> Current_Settings(const Lock_Context& locks,
                                           const std::string& program_dir);

// Ends the program with Exit_Not_Installed when there is no configuration to change.
void Configure(Sysop_Context& context);

// How End_Sysop_Command ends the program: a command that has said why it ends, unlike a request
// to end the program (Ctrl-C, a signal), which throws Program_End itself.
struct Sysop_Command_End : Program_End {};

// Waits as the command's last message asks the sysop to, then ends the program with `code`.
[[noreturn]] void End_Sysop_Command(Sysop_Context& context, int wait_ms, int code);

}  // namespace murk
