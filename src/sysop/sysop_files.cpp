#include "sysop/sysop_files.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "common/sysop_log.hpp"
#include "console/dialog_boxes.hpp"
#include "core/wake_up_command.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "sysop/configure.hpp"
#include "sysop/install.hpp"
#include "text/numbers.hpp"

namespace murk {

namespace fs = std::filesystem;

std::string Sysop_Context::Program_Path() const {
  return Fold_Name_Case(program_dir + Name_Of(program_file));
}

// For " A |B||C" the parts are " A ", "B", "" and "C", and the result is "A B C".
std::string One_Line(std::string_view text) {
  std::string line;
  while (!text.empty()) {
    std::string_view part = text.substr(0, text.find('|'));
    // The 1 takes the '|' away as well. The last part has none after it, and removing more than is
    // left would be undefined, hence the min.
    text.remove_prefix(std::min(text.size(), part.size() + 1));
    const std::size_t first = part.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    if (!line.empty()) line += ' ';
    line += part.substr(first, part.find_last_not_of(' ') + 1 - first);
  }
  return line;
}

void Sysop_Context::Alert(std::string_view title, std::string_view text,
                          std::string_view line_text) {
  if (alerts != nullptr)
    *alerts << "murkhol3 " << command << ": " << One_Line(title) << " "
            << One_Line(line_text.empty() ? text : line_text) << std::endl;
  dialogs.Dialog_Message(title, text);
}

Text_Lines Split_Text_Lines(std::string_view content) {
  Text_Lines text;
  const std::size_t first_end = content.find_first_of("\r\n");
  if (first_end != std::string_view::npos) {
    const bool cr_lf = content.substr(first_end, 2) == "\r\n";
    text.line_end = cr_lf ? "\r\n" : std::string(1, content[first_end]);
  }
  while (!content.empty()) {
    const std::size_t end = content.find_first_of("\r\n");
    text.lines.emplace_back(content.substr(0, end));
    if (end == std::string_view::npos) break;
    const std::size_t length = content.substr(end, 2) == "\r\n" ? 2 : 1;
    content.remove_prefix(end + length);
  }
  return text;
}

std::string Join_Text_Lines(const std::vector<std::string>& lines, std::string_view line_end) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += line_end;
  }
  return content;
}

void Append_Line(const Lock_Context& locks, const std::string& path,
                 const std::vector<std::string>& lines) {
  File_Lock lock = Lock_File(locks, path);
  // The file's first line end tells its form; it comes within the first line's few bytes.
  const std::optional<File_Part> start = Read_File_Part(path, First_Line_Limit);
  const std::string line_end = Split_Text_Lines(start ? start->bytes : "").line_end;
  Append_Text(path, Join_Text_Lines(lines, line_end), line_end);
}

namespace {

// Creates the file under its lock unless it exists by then; true when it was created.
bool create_afresh(const Lock_Context& locks, const std::string& path,
                   const std::vector<std::string>& lines) {
  // The callers looked for the file without a lock, so another program may have made it since.
  // Looking again under the lock keeps Replace_File from wiping out what that program wrote.
  File_Lock lock = Lock_File(locks, path);
  if (File_Exists(path)) return false;
  Replace_File(path, Join_Lines(lines));
  return true;
}

}  // namespace

void New_Third_Party_File(Sysop_Context& context, const std::string& path) {
  const char* const example =
      ";C:\\LORD\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE LORD.EXE INTERJECT NODE #)";
  if (!create_afresh(
          context.locks, path,
          {";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
           ";EXAMPLE OF CORRECT USAGE:", example, ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
           ";(YES, TWO LINES ARE NEEDED FOR EACH APP)"}))
    return;
  context.dialogs.Dialog_Message(
      " Notice:", "A new 3RDPARTY.DAT file has been created, using |this file:  " + path);
}

void New_News_File(Sysop_Context& context, const std::string& path) {
  const char* const rule =
      "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
  if (!create_afresh(context.locks, path, {"`2  The Daily Happenings....", rule})) return;
  context.dialogs.Dialog_Message(
      " Notice:", "A new LOGNOW.TXT file has been created, using |this file:  " + path + ".");
}

void Sysop_Write_Config(Sysop_Context& context) {
  File_Lock lock = Lock_File(context.locks, context.config_file);
  Replace_File(context.config_file, Format_Igm_Config(context.config));
}

void Sysop_Read_Config(Sysop_Context& context) {
  std::string content;
  {
    File_Lock lock = Lock_File(context.locks, context.config_file);
    content = Read_File(context.config_file, Config_File_Limit);
  }
  context.config = Parse_Igm_Config(content);
}

std::string Typed_Directory(std::string_view typed) {
  fs::path path(typed.empty() ? std::string_view(".") : typed);
  if (path.is_relative()) {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) throw Io_Error("finding the current directory", ".", error.value());
    path = current / path;
  }
  std::string text = path.lexically_normal().string();
  if (text.empty() || text.back() != Path_Separator) text += Path_Separator;
  return Fold_Name_Case(text);
}

namespace {

// The directory without the separators that end it, except where they are its root ("/",
// "C:\"): Windows' C library takes no directory name that ends in a separator.
std::string without_final_separator(std::string path) {
  const std::string_view separators = Path_Separators;
  while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos &&
         path.back() != ':' && path[path.size() - 2] != ':')
    path.pop_back();
  return path.empty() ? std::string(".") : path;
}

// A line of the configuration as a message may show it, however it came to hold what it holds.
std::string shown_line(std::string_view line) {
  constexpr std::size_t Shown_Max = 60;
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : Harmless_Text(line.substr(0, Shown_Max))) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += Hex[byte >> 4];
    shown += Hex[byte & 15];
  }
  if (line.size() > Shown_Max) shown += "...";
  return shown;
}

}  // namespace

bool Names_A_Directory(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(without_final_separator(path), error);
}

void Check_Configured_Directories(Sysop_Context& context, const std::string& title) {
  const Igm_Config& config = context.config;
  const auto fault = [&](int line, const char* names, const std::string& holds, const char* but) {
    context.Alert(title, "MURKHOL3.DAT is at fault: |" + context.config_file + " |line " +
                             std::to_string(line) + ", " + names + ", holds \"" +
                             shown_line(holds) + "\", |" + but +
                             " ||Put that line right, or run INSTALL again. |Nothing was changed.");
    End_Sysop_Command(context, 3000, Exit_Not_Installed);
  };
  if (!Names_A_Directory(config.Lord_Path) || !Holds_Lord(Add_Backslash(config.Lord_Path)))
    fault(1, "the LORD directory", config.Lord_Path, "which is no directory holding LORD.EXE.");
  if (!Names_A_Directory(config.Igm_Path))
    fault(2, "the module directory", config.Igm_Path, "which is no directory.");
}

bool Same_Directory(const std::string& first, const std::string& second) {
  std::error_code error;
  return fs::equivalent(without_final_separator(first), without_final_separator(second), error) &&
         !error;
}

bool Backup_Copy(Sysop_Context& context, const std::string& title, const std::string& source,
                 const std::string& target) {
  std::string reason;
  try {
    File_Lock lock = Lock_File(context.locks, source);
    if (!Replace_With_Copy(source, target)) reason = "it does not exist";
  } catch (const Io_Error& error) {
    reason = error.what();
  }
  if (reason.empty()) return true;
  context.Alert(title, "Unable to copy " + source + " to |" + target + "! |" + reason +
                           " ||The command goes on without this backup copy.");
  return false;
}

namespace {

bool names_program(std::string word, const std::string& program_path, const std::string& lord_dir) {
  if (word == program_path) return true;
  if (!Is_Rooted(word)) word = lord_dir + word;
  // Found as LORD finds it: a name that is not there as written is looked up in any case.
  const std::string found = Resolve_Path(word);
  const bool same_name = Names_Ignore_Case
                             ? Upper_Copy(Name_Of(found)) == Upper_Copy(Name_Of(program_path))
                             : Name_Of(found) == Name_Of(program_path);
  return same_name && Same_Directory(Directory_Of(found), Directory_Of(program_path));
}

// The texts of as few message boxes as show `text` whole, in its order: each no longer than a box
// takes, its lines (split at '|', and no wider than a box shows) never split between two boxes.
std::vector<std::string> boxes_for(std::string_view text) {
  std::vector<std::string> boxes;
  std::string box;
  for (bool first = true;; first = false) {
    const std::size_t bar = text.find('|');
    const std::string_view line = text.substr(0, bar);
    if (!first && box.size() + 1 + line.size() > Short_String_Length) {
      boxes.push_back(std::move(box));
      box = std::string(line);
    } else {
      if (!first) box += '|';
      box += line;
    }
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  boxes.push_back(std::move(box));
  return boxes;
}

}  // namespace

bool Starts_This_Program(std::string_view command_line, const std::string& program_path,
                         const std::string& lord_dir) {
  const std::size_t start = command_line.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  // The first word; and, for the entries older versions wrote with a blank in the program's path
  // (which LORD cannot run, but REMOVE must still take out), each longer start of the line that
  // ends at a blank or at the line's end.
  for (std::size_t end = command_line.find(' ', start);; end = command_line.find(' ', end + 1)) {
    if (names_program(std::string(command_line.substr(start, end - start)), program_path, lord_dir))
      return true;
    if (end == std::string_view::npos) return false;
  }
}

void Check_Entry_Paths(Sysop_Context& context, const std::string& program,
                       const std::string& lord_dir) {
  const std::string title = " MURKHOL3 PATH WARNING: ";
  // The paths are what the warning is for: broken where a line would pass the box's width, and
  // on in a box of their own when the warning's is full; whole on the line for standard error.
  const auto warn = [&](const std::string& why) {
    const std::vector<std::string> boxes =
        boxes_for(why + "||" + Broken_Message_Line("Program:  " + program) + "|" +
                  Broken_Message_Line("LORD Path:  " + lord_dir));
    context.Alert(title, boxes.front(),
                  why + "||Program:  " + program + "|LORD Path:  " + lord_dir);
    for (std::size_t n = 1; n < boxes.size(); ++n)
      context.dialogs.Dialog_Message(title, boxes[n]);
  };
  if (Wake_Up_Command_Fits(program, lord_dir)) return;
  warn("The Inn's wake-up line would be " +
       std::to_string(Wake_Up_Command(program, lord_dir).size()) +
       " characters long; |LORD keeps " + std::to_string(Out_File_Line_Max) +
       ", so a player asleep at the Inn |could not be woken. Use shorter paths.");
}

}  // namespace murk
