#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sysop/sysop_context.hpp"

// The file operations INSTALL, CONFIG and REMOVE share, and their rules for paths. Every change to
// a shared file is made under that file's lock; no lock is held while a dialog waits.
namespace murk {

// The last line of the notices INSTALL and REMOVE put into LORD's daily news.
inline constexpr const char* Notice_Rule =
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-";

// A text file's lines as LORD and the DOS programs around it take them: ended by CR LF, LF or a
// lone CR alike (a last line without its end counts); and the line end the file uses, the first
// one in it (CR LF for a file without one), to write it back or add to it in the same form.
struct Text_Lines {
  std::vector<std::string> lines;
  std::string line_end = "\r\n";
};
Text_Lines Split_Text_Lines(std::string_view content);
// The lines, each followed by `line_end`.
std::string Join_Text_Lines(const std::vector<std::string>& lines, std::string_view line_end);

// Appends the lines to a text file (created when missing), each ended by the file's own line end
// (Text_Lines), in one write under the file's lock: the two lines of an entry, or the lines of a
// notice, always stand together, whatever LORD and other programs append around them.
void Append_Line(const Lock_Context& locks, const std::string& path,
                 const std::vector<std::string>& lines);

// Creates 3RDPARTY.DAT with LORD's five comment lines, or LOGNOW.TXT with its title and rule, and
// tells the sysop so. A file that another program made meanwhile is left as it is.
void New_Third_Party_File(Sysop_Context& context, const std::string& path);
void New_News_File(Sysop_Context& context, const std::string& path);

// The seven lines of the configuration, read from or written to `context.config_file` under its
// lock. Writing goes through a temporary file renamed over the old one, so a node reading the file
// meanwhile sees the old settings or the new ones. Reading makes no checks.
void Sysop_Write_Config(Sysop_Context& context);
void Sysop_Read_Config(Sysop_Context& context);

// A directory as the sysop typed it, as the commands use it: absolute (a relative one is taken
// from the current directory, an empty one is the current directory, since LORD runs its entries
// from its own directory), in the letter case typed (upper-cased where names ignore case, as DOS
// showed them), symbolic links kept, with a trailing separator.
std::string Typed_Directory(std::string_view typed);

// The directories the configuration read from `context.config_file` names, checked before a
// command acts on either: line 1 must name a directory holding LORD's files (LORD.EXE), line 2 a
// directory. A line that does not is told as the fault of MURKHOL3.DAT, with what the line holds
// (its control characters and other bytes outside plain text shown as ^X and \xNN), and the
// command ends with Exit_Not_Installed, having changed nothing.
void Check_Configured_Directories(Sysop_Context& context, const std::string& title);
// The path, not empty, names a directory that is there.
bool Names_A_Directory(const std::string& path);

// Two paths name the same directory on this file system (a symbolic link to it, another
// spelling, another letter case where names ignore it, with or without the final separator);
// false when either does not exist.
bool Same_Directory(const std::string& first, const std::string& second);

// Makes `target` a copy of `source`, replacing an older one. A copy that fails is reported to the
// sysop (the command then changes the original all the same); false then.
bool Backup_Copy(Sysop_Context& context, const std::string& title, const std::string& source,
                 const std::string& target);

// The command line of a 3RDPARTY.DAT entry starts this program file: its first word is
// `program_path` itself or another path to the same directory entry (taken from `lord_dir` when
// relative, as LORD runs it there). A program named anywhere else on the line does not count; a
// path with blanks at the line's start, as older versions wrote it, does.
bool Starts_This_Program(std::string_view command_line, const std::string& program_path,
                         const std::string& lord_dir);

// Warns when the line a sleeper's OUT file gives LORD to wake the player (the program as the entry
// names it, then the LORD directory with its trailing separator) would not fit LORD's line. (A
// path LORD could not run at all, with a blank or a '*', is refused before.)
void Check_Entry_Paths(Sysop_Context& context, const std::string& program,
                       const std::string& lord_dir);

}  // namespace murk
