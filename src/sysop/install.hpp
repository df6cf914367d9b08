#pragma once

#include <string>

#include "platform/accounts.hpp"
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

// LORD splits the command lines of its entries at blanks and puts the node number in place of a
// '*': a path holding either cannot be in an entry or a wake-up line.
bool Lord_Could_Run(const std::string& path);
// Why a directory with such a path is refused, as the box tells it.
std::string Unrunnable_Path_Refusal(const std::string& dir);

// The user the nodes run as: the owner of LORD's directory, whose files LORD writes.
Account Nodes_User(const std::string& lord_dir);

// The module's directory is the directory of the program file as LORD's entry starts it: the
// module finds its files there. INSTALL takes the directory of the program as it was started, or
// one that holds this very program under its name (a symbolic link to it, say). A program started
// from a system folder or from one the nodes' user cannot write must not keep its files there:
// any other directory will do, and INSTALL makes the link to the program in it.
enum class Module_Directory {
  Passes,
  Needs_Link,       // INSTALL is to make the link `program` in it
  No_Program,       // the program started from an ordinary folder is not in it
  Another_Program,  // it holds another program by that name
  Unusable_Own,     // the program's own folder, which is a system folder or the nodes' user's not
  Missing,
  Unrunnable,  // its path holds a blank or a '*'
};
struct Module_Check {
  Module_Directory result = Module_Directory::Passes;
  // The program as the entry is to name it: the one started, or its link in the directory.
  std::string program;
};
Module_Check Check_Module_Directory(const std::string& program_path, const std::string& dir,
                                    const Account& nodes_user);
// Why a directory did not pass (or, for Needs_Link, why a link is needed), as the box tells it.
std::string Module_Directory_Refusal(const std::string& program_path, const std::string& dir,
                                     const Account& nodes_user, const Module_Check& check);
// The command that makes the link Needs_Link asks for, ready to paste.
std::string Link_Command(const std::string& program_path, const Module_Check& check);
// Why Needs_Link needs a link, in one line with the command whole, for the scripted form.
std::string Link_Refusal(const std::string& program_path, const Account& nodes_user,
                         const Module_Check& check);

// `name_line_text` is the menu name with the version. Asks for what it needs in the dialogs, and
// asks again for a directory that does not pass (or ends the command, changing nothing, when the
// sysop chooses Cancel at a refusal). Nothing is written before both directories have passed.
void Install(Sysop_Context& context, std::string name_line_text);

}  // namespace murk
