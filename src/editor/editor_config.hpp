#pragma once

#include <optional>
#include <string>

#include "console/dialogs.hpp"
#include "text/terminal.hpp"

// Where the editor finds the database: MURKEDIT.CFG, in the current directory (so the editor
// started from the PATH never writes beside its program file), names the directory that holds
// MURKPLAY.DAT on its first line. The directory keeps its case; an empty line is the current
// directory and a relative one is taken from there.
namespace murk {

inline constexpr const char* Editor_Version = "v1.10";
inline constexpr const char* Editor_Config_Name = "MURKEDIT.CFG";

// The current directory, absolute, ending in the separator: MURKEDIT.CFG's.
std::string Working_Directory();

// The directory line of MURKEDIT.CFG in `dir`, ending in '/' (a line written by hand without it
// gets one) or empty; nothing when the file is missing.
std::optional<std::string> Read_Database_Dir(const std::string& dir);

// What the " Installation " box offers: "" (the current directory, `dir`) when it holds
// MURKPLAY.DAT, else the directory of the program file as started when that one does, else "".
std::string Offered_Database_Dir(const std::string& dir, const std::string& program_dir);

// Asks for the directory through the " Installation " dialog (offering `offered`) and writes it,
// with its final '/', as the only line of a new MURKEDIT.CFG in `dir`. Returns the line written.
std::string Ask_Database_Dir(Dialogs& dialogs, const std::string& dir,
                             const std::string& offered = "");

// The database file a directory line names, a relative one taken from `dir`.
std::string Database_File(const std::string& dir, const std::string& database_dir);

// The lines that say the database is not there, naming the file looked for.
void Show_Missing_Database(Terminal& terminal, const std::string& database_file);

}  // namespace murk
