#pragma once

#include <string>
#include <vector>

#include "core/session.hpp"
#include "core/settings.hpp"
#include "platform/signals.hpp"

// The sysop commands INSTALL, CONFIG, REMOVE and CHECK, as the build has them.
namespace murk {

// Runs `command` (upper-cased) with the parameters after it; returns the program's exit code.
int Sysop_Entry(const std::string& command, const std::vector<std::string>& options,
                const Paths& paths, const Settings& settings, const Clock& clock,
                Signal_Watch& signals);

// What `murkhol3 --help` says about them.
std::string Sysop_Help();

}  // namespace murk
