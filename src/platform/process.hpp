#pragma once

#include <string>
#include <string_view>

// Facts about this process and the terminal it runs on.
namespace murk {

inline constexpr int Standard_Input = 0;
inline constexpr int Standard_Output = 1;
inline constexpr int Standard_Error = 2;

// The program file as it was started, from the command line's first word `argv0`: that word
// itself on POSIX, where the host passes the name it ran; on Windows the running executable's
// own full name as Windows loaded it, since Windows hands a program its command line as the host
// wrote it, and an unquoted C:\BBS DOORS\MURK\MURKHOL3.EXE gives `argv0` only "C:\BBS".
std::string Program_File(const std::string& argv0);

// The directory the program file was started from, made absolute and ending in the path
// separator. POSIX: the directory part of `argv0`, else the PATH entry where it is found, else
// the directory of the running executable; a symbolic link to the program is not resolved, so
// the module's files sit beside the name the sysop used. Windows: the directory of
// Program_File, whatever `argv0` holds.
std::string Program_Directory(const std::string& argv0);

// Where an installed program keeps the files it ships with: share/<package>/ beside the bin/
// directory that holds the running executable itself (symbolic links resolved, so a door
// directory may link to the program), for any installation prefix. Ends in the path separator;
// empty when the system does not tell where the executable is.
std::string Shipped_Files_Directory(const std::string& package);

// Writes `text` to standard error in one write where the system allows it, so lines of processes
// that share a log are never interleaved. Failures are ignored.
void Write_Standard_Error(std::string_view text) noexcept;

// The user's locale (LC_CTYPE from the environment) encodes text as UTF-8.
bool Locale_Is_Utf8();

}  // namespace murk
