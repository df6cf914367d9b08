/*
 * Finds the player database and remembers its directory in a one-line configuration file. At
 * start-up Read_Database_Dir is tried first; only when it returns nothing does Ask_Database_Dir
 * put the question, with the default from Offered_Database_Dir, and store the answer. Either way
 * the directory line then goes through Database_File, which makes the path that is looked for and,
 * when absent, named on the screen.
 */
#include "editor/editor_config.hpp"

#include <filesystem>
#include <optional>
#include <vector>

#include "common/file_limits.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {

std::string Working_Directory() {
  std::string dir = std::filesystem::current_path().string();
  // A root directory already ends in its separator: "/" stays "/", while "/bbs" becomes "/bbs/".
  // Callers append file names directly, so the separator has to be there.
  if (dir.empty() || dir.back() != Path_Separator) dir += Path_Separator;
  return dir;
}

std::optional<std::string> Read_Database_Dir(const std::string& dir) {
  const std::string config = dir + Editor_Config_Name;
  if (!File_Exists(config)) return std::nullopt;
  std::optional<File_Part> content = Read_File_Part(config, Editor_Config_Limit);
  if (!content) return std::nullopt;
  const std::vector<std::string> lines = Split_Lines(content->bytes);
  // An empty file gives an empty string, the current directory, and not nullopt, which would make
  // the caller ask again.
  return lines.empty() ? std::string() : Add_Backslash(lines.front());
}

std::string Offered_Database_Dir(const std::string& dir, const std::string& program_dir) {
  if (File_Exists(dir + "MURKPLAY.DAT")) return "";
  if (File_Exists(program_dir + "MURKPLAY.DAT")) return program_dir;
  return "";
}

std::string Ask_Database_Dir(Dialogs& dialogs, const std::string& dir, const std::string& offered) {
  std::string line = Add_Backslash(dialogs.Dialog_Input_Text("Enter directory path to M.U.R.K. IGM",
                                                             " Installation ", offered, 60, false));
  Replace_File(dir + Editor_Config_Name, line + "\r\n");
  return line;
}

std::string Database_File(const std::string& dir, const std::string& database_dir) {
  // With `dir` "/bbs/", the line "murk/" gives "/bbs/murk/MURKPLAY.DAT", an empty line
  // "/bbs/MURKPLAY.DAT" and the rooted "/doors/" gives "/doors/MURKPLAY.DAT".
  return (Is_Rooted(database_dir) ? "" : dir) + database_dir + "MURKPLAY.DAT";
}

void Show_Missing_Database(Terminal& terminal, const std::string& database_file) {
  Door_Print_Line(terminal, " ");
  Door_Print_Line(terminal, "  `@ERROR:  `0MURKEDIT `!could not locate the ");
  Door_Print_Line(terminal, "  `@Murkhollow `!IGM's `$MURKPLAY.DAT `!file, which is `%REQUIRED");
  Door_Print_Line(terminal, "  `!for you to edit this IGM's player database records. ");
  Door_Print_Line(terminal, " ");
  Door_Print_Line(terminal, "  `0MURKEDIT `!looked for this file, which was not found: ");
  // The name as it is, not as coded text: a directory may hold a backtick or a tilde.
  Door_Print(terminal, "    `$");
  terminal.Write(database_file + "\r\n");
  Door_Print_Line(terminal, " ");
  Door_Print_Line(terminal, "  `%You can `@NOT `%use this program with `$Murkhollow");
  Door_Print_Line(terminal, "  `0v2.70.  `%Use `@ONLY `!MURKEDIT v1.00 `%with `$M.U.R.K. `0v2.70.");
  Door_Print_Line(terminal, " ");
  Door_Print_Line(terminal, "  `!Terminating `0MURKEDIT `!immediately.  ");
}

}  // namespace murk
