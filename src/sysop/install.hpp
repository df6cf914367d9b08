#pragma once

#include <string>

#include "sysop/sysop_context.hpp"

// INSTALL: the LORD directory and the module directory, the module's entry in LORD's 3RDPARTY.DAT,
// the module's MURKHOL3.DAT and the newcomer's notice in LORD's daily news.
namespace murk {

// The longest answers the boxes take.
inline constexpr int Directory_Max_Length = 79;
inline constexpr int Sysop_Name_Max_Length = 79;
inline constexpr int Sysop_Lord_Name_Max_Length = 20;
inline constexpr int Bbs_Name_Max_Length = 50;
inline constexpr int Daily_Limit_Minimum = 1;
inline constexpr int Daily_Limit_Maximum = 10;

// A LORD directory holds LORD.EXE (in any letter case).
bool Holds_Lord(const std::string& lord_dir);
inline constexpr const char* No_Lord_Text =
    "LORD.EXE does not exist in that directory. |You MUST use a directory path that contains the "
    "LORD game files!";

// The module's directory is the directory of the program file as it was started
// (`program_path`): the module finds its files there, since LORD starts it by the name the entry
// gives it.
enum class Module_Directory { Passes, No_Program, Another_Program };
Module_Directory Check_Module_Directory(const std::string& program_path, const std::string& dir);
// Why a directory did not pass, as the box tells it.
std::string Module_Directory_Refusal(const std::string& program_path, Module_Directory check);

// `command_line_text` is the program's path followed by " /N* /G"; `name_line_text` the menu name
// with the version. Asks for what it needs in the dialogs, and asks again for a directory that does
// not pass.
void Install(Sysop_Context& context, const std::string& command_line_text,
             std::string name_line_text);

}  // namespace murk
