#pragma once

#include <string>

// Facts about this process and the terminal it runs on.
namespace murk {

inline constexpr int Standard_Input = 0;
inline constexpr int Standard_Output = 1;

// The directory the program file was started from, made absolute and ending in the path
// separator: the directory part of `argv0`, else the PATH entry where it is found, else the
// directory of the running executable. A symbolic link to the program is not resolved: the
// module's files sit beside the name the sysop used.
std::string Program_Directory(const std::string& argv0);

// The user's locale (LC_CTYPE from the environment) encodes text as UTF-8.
bool Locale_Is_Utf8();

}  // namespace murk
