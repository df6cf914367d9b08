#pragma once

#include <optional>
#include <string>

#include "console/dialogs.hpp"
#include "text/terminal.hpp"

// Where the editor finds the database: MURKEDIT.CFG, beside the program (in the directory of the
// program file as started, like the module's own files), names the directory that holds
// MURKPLAY.DAT on its first line. The directory keeps its case; an empty line is the program's
// own directory and a relative one is taken from there.
namespace murk {

inline constexpr const char* Editor_Version = "v1.10";
inline constexpr const char* Editor_Config_Name = "MURKEDIT.CFG";

// The directory line of MURKEDIT.CFG in `program_dir`, ending in '/' (a line written by hand
// without it gets one) or empty; nothing when the file is missing.
std::optional<std::string> Read_Database_Dir(const std::string& program_dir);

// Asks for the directory through the " Installation " dialog and writes it, with its final '/',
// as the only line of a new MURKEDIT.CFG. Returns the line written.
std::string Ask_Database_Dir(Dialogs& dialogs, const std::string& program_dir);

// The database file a directory line names.
std::string Database_File(const std::string& program_dir, const std::string& database_dir);

// The lines that say the database is not there, naming the file looked for.
void Show_Missing_Database(Terminal& terminal, const std::string& database_file);

}  // namespace murk
