/*
 * Builds a LORD directory and the module's configuration, writes the INFO file for a run, and
 * reads back what the run left. Create_Lord_Dir lays down the files that Read_Player and
 * Module_Entry later depend on, so it, or something producing the same layout, has to come first.
 * For a run, Write_Info turns a player's record into INFO, Command_Argv turns an entry's command
 * line into arguments, and Read_Info and Read_Out_File pick up the results. No state is kept in
 * memory between calls: the directory's files carry everything, and each reader opens them afresh.
 */
#include "standin/lord_dir.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/lord_files.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk::standin {
namespace {

// The stand-in reads back what a run left in a directory, whatever a test made of it, up to a size
// that no file of a trial directory comes near.
constexpr std::size_t Read_Back_Limit = std::size_t{64} << 20;

// These lines must all start with ';'. Read_Third_Party drops such lines before it pairs the rest,
// so another kind of line here would shift commands and names against each other.
const char* const Third_Party_Header[] = {
    ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
    ";EXAMPLE OF CORRECT USAGE:",
    ";C:\\LORD\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE LORD.EXE INTERJECT NODE #)",
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)",
};

std::string with_separator(const std::string& dir) {
  return Add_Backslash(dir);
}

// Strips blanks and tabs from both ends. The result is a view into the caller's text and must not
// outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Looks at the link itself and not at its target, so a dangling symbolic link counts as existing.
// Lookup errors do not throw.
bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

// For example, "/opt/murkhol3" with "/srv/lord/" gives "/opt/murkhol3 /N* /G/srv/lord". The '*' is
// left in place for Command_Argv to replace when the node is known.
std::string Module_Command_Line(const std::string& program, const std::string& lord_dir) {
  return program + " /N* /G" + Drop_Backslash(lord_dir);
}

void Create_Lord_Dir(const std::string& dir_given, const Lord_Setup& setup,
                     const Create_Options& options) {
  std::filesystem::create_directories(dir_given);
  const std::string dir = with_separator(dir_given);

  Replace_File(dir + "LORD.EXE", "LORD stand-in placeholder: not a program.\r\n");
  std::string players;
  // Records are laid end to end without a header or separators, so a player's number is its
  // position in setup.players, and Read_Player finds it by multiplication.
  for (const Lord_Player& player : setup.players) {
    auto bytes = player.Bytes();
    players.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Replace_File(dir + "PLAYER.DAT", players);
  Replace_File(dir + "LOGNOW.TXT",
               Join_Lines({"`2  The Daily Happenings....",
                           "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-"
                           "=-=-"}));
  std::vector<std::string> third_party(std::begin(Third_Party_Header),
                                       std::end(Third_Party_Header));
  // An entry is two lines, command first and then menu name. The name is what Module_Entry
  // searches for later.
  if (!options.module_program.empty()) {
    third_party.push_back(Module_Command_Line(options.module_program, dir));
    third_party.emplace_back(Module_Menu_Name);
  }
  Replace_File(dir + "3RDPARTY.DAT", Join_Lines(third_party));
  Replace_File(dir + "GARDEN.TXT", Join_Lines({"`0The flowers sway in a gentle breeze."}));
  // The file holds the spouse's record number, or -1 for none; 0 cannot mean none because it is
  // the first player.
  Replace_File(dir + "MARRAGE.DAT", Join_Lines({std::to_string(setup.violet_spouse.value_or(-1))}));
  Replace_File(dir + "MARBARD.DAT", Join_Lines({std::to_string(setup.seth_spouse.value_or(-1))}));
}

Igm_Config Default_Module_Config(const std::string& module_dir, const std::string& lord_dir) {
  Igm_Config config;
  config.Lord_Path = with_separator(lord_dir);
  config.Igm_Path = with_separator(module_dir);
  config.Sysop_Name = "SAM SYSOP";
  config.Sysop_Lord_Name = "SYSOP";
  config.Bbs_Name = "THE STAND-IN BBS";
  config.Visits_Per_Day = 3;
  config.Wishes_Per_Day = 3;
  return config;
}

void Write_Module_Config(const std::string& module_dir, const Igm_Config& config) {
  std::filesystem::create_directories(module_dir);
  Replace_File(with_separator(module_dir) + "MURKHOL3.DAT", Format_Igm_Config(config));
}

// Builds the drop file's contents in memory without touching the disk, so it can be checked apart
// from Write_Info.
Info_Drop Make_Info(const Lord_Player& record, int player, const Info_Options& options) {
  Info_Drop info;
  info.PlayNum = static_cast<std::uint8_t>(player);
  info.Graphics = "3";
  info.Rip = options.rip;
  info.Fairy = options.fairy;
  info.Minutes_Left = static_cast<std::uint16_t>(options.minutes_left);
  info.User_Name = Strip_Codes(record.Name());
  std::string real = record.Real_Name();
  // Splits the name at its first blank: "Mary Ann Lee" gives "Mary" and "Ann Lee". Without a
  // blank, find returns npos, the min makes that 20, and the whole name up to 20 characters
  // becomes the first name with an empty last name. Both parts are cut to 20 characters.
  std::size_t blank = real.find(' ');
  info.First_Name = real.substr(0, std::min<std::size_t>(blank, 20));
  info.Last_Name =
      blank == std::string::npos ? "" : std::string(trim(real.substr(blank + 1))).substr(0, 20);
  // With the default rate, Local gives port 0, rate 0 and handle 0; Pty gives 1, 38400 and 38400;
  // Socket gives 1, 38400 and the descriptor's number.
  bool remote = options.connection != Connection::Local;
  info.Comm_Port = remote ? 1 : 0;
  info.Baud_Rate = remote ? options.baud_rate : 0;
  info.Comm_Handle = options.connection == Connection::Socket ? options.socket_fd
                     : remote                                 ? options.baud_rate
                                                              : 0;
  info.Port_Type = "FOSSIL";
  info.Registered = options.registered;
  info.Status_Word = options.registered ? "REGISTERED" : "UNREGISTERED";
  info.Clean_Mode = options.clean_mode;
  return info;
}

Info_Drop Write_Info(const std::string& dir, int node, int player, const Info_Options& options) {
  // The record is read first, so an unknown player throws before an INFO file is written or
  // replaced.
  Info_Drop info = Make_Info(Read_Player(dir, player), player, options);
  Write_Info_Drop(with_separator(dir) + "INFO." + std::to_string(node), info, info.Minutes_Left);
  return info;
}

std::optional<Info_Drop> Read_Info(const std::string& dir, int node) {
  return Read_Info_Drop(with_separator(dir) + "INFO." + std::to_string(node));
}

// Throws for a number outside the file. The division counts whole records: with 236-byte records a
// 500-byte file holds 2, the 28 bytes left over are ignored, and player 1 starts at byte 236.
Lord_Player Read_Player(const std::string& dir, int player) {
  std::string content = Read_File(with_separator(dir) + "PLAYER.DAT", Read_Back_Limit);
  std::size_t count = content.size() / Lord_Player::Record_Size;
  // The test for a negative number must come first, since the cast would turn -1 into a huge
  // unsigned value.
  if (player < 0 || static_cast<std::size_t>(player) >= count)
    throw std::runtime_error("player " + std::to_string(player) + " is not in " +
                             Resolve_Path(with_separator(dir) + "PLAYER.DAT") + ", which holds " +
                             std::to_string(count) + " records");
  Lord_Player record;
  std::memcpy(record.Bytes().data(),
              content.data() + static_cast<std::size_t>(player) * Lord_Player::Record_Size,
              Lord_Player::Record_Size);
  return record;
}

std::vector<Player_Record> Read_Module_Records(const std::string& murkplay_path) {
  std::vector<Player_Record> records;
  // Unlike PLAYER.DAT, this file may be absent, which gives an empty list and no error. Bytes
  // after the last whole record are ignored here too.
  std::optional<std::string> content = Read_File_If_Present(murkplay_path, Read_Back_Limit);
  if (!content) return records;
  records.resize(content->size() / Player_Record::Record_Size);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(records[i].Bytes().data(), content->data() + i * Player_Record::Record_Size,
                Player_Record::Record_Size);
  return records;
}

std::vector<Third_Party_Entry> Read_Third_Party(const std::string& dir) {
  std::vector<Third_Party_Entry> entries;
  std::optional<std::string> content =
      Read_File_If_Present(with_separator(dir) + "3RDPARTY.DAT", Read_Back_Limit);
  if (!content) return entries;
  std::vector<std::string> lines;
  // Comment lines go before the pairing, so they may stand anywhere, even between a command and
  // its name. Empty lines are kept and count as half of a pair; the empty test also guards
  // front().
  for (std::string& line : Split_Lines(*content))
    if (line.empty() || line.front() != ';') lines.push_back(std::move(line));
  // Stops when no second line is left, so five lines give two entries and the fifth is dropped.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    entries.push_back({lines[i], lines[i + 1]});
  return entries;
}

std::optional<Third_Party_Entry> Module_Entry(const std::string& dir) {
  // The first match in file order wins. It is returned as a copy, because the list it comes from
  // ends with the loop.
  for (const Third_Party_Entry& entry : Read_Third_Party(dir))
    if (Upper_Copy(Strip_Codes(entry.name)).find("MURKHOLLOW") != std::string::npos) return entry;
  return std::nullopt;
}

// Returns the path unchanged when it is empty, exists as written, or has a part that cannot be
// found, so a later error shows the name as it was given.
std::string Resolve_Path_Any_Case(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::string resolved = path.front() == '/' ? "/" : "";
  std::string_view rest = path;
  // Takes one part at a time and looks it up in the directory resolved so far: with /opt/bbs on
  // disk, "/OPT/Bbs" grows from "/" to "/opt/" to "/opt/bbs". Doubled slashes give empty parts,
  // which are skipped. A slash is added only while more of the path remains.
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string part(rest.substr(0, slash));
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (part.empty()) continue;
    std::string real = Resolve_Path(resolved + part);
    if (!exists(real)) return path;
    resolved = real + (rest.empty() ? "" : "/");
  }
  return resolved;
}

std::vector<std::string> Command_Argv(const std::string& command_line, int node) {
  std::string line;
  for (char c : command_line) {
    // Replaced wherever it stands, also inside a word: for node 2, "murkhol3 /N*" becomes the
    // arguments "murkhol3" and "/N2".
    if (c == '*')
      line += std::to_string(node);
    else
      line += c;
  }
  std::vector<std::string> argv;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    // Trailing blanks leave `i` equal to `start`, and the test keeps them from adding an empty
    // argument.
    if (i > start) argv.push_back(line.substr(start, i - start));
  }
  // Only the program is looked up; the other arguments are passed as written. A blank line gives
  // an empty list, hence the guard.
  if (!argv.empty()) argv[0] = Resolve_Path_Any_Case(argv[0]);
  return argv;
}

// No file gives nullopt, while a file with fewer than two lines gives a result without a command,
// so callers can tell the two apart.
std::optional<Out_File> Read_Out_File(const std::string& dir, int player) {
  std::optional<std::string> content =
      Read_File_If_Present(with_separator(dir) + "OUT." + std::to_string(player), Read_Back_Limit);
  if (!content) return std::nullopt;
  std::vector<std::string> lines = Split_Lines(*content);
  Out_File out;
  if (!lines.empty()) out.status = lines[0];
  if (lines.size() >= 2) {
    std::string command(trim(lines[1]));
    // QUIT is recognised after trimming and in any case, so " quit " counts. A real command keeps
    // its own upper and lower case, which matters for paths.
    if (!command.empty() && Upper_Copy(command) != "QUIT") out.command = command;
  }
  return out;
}

}  // namespace murk::standin
