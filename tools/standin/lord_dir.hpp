#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/igm_config.hpp"
#include "common/info_drop.hpp"
#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "standin/launch.hpp"
#include "standin/player_setup.hpp"

// LORD's part, played from LORD's file layouts and conventions: a LORD directory, the drop file it
// writes for a player on a node, the add-on entry it runs, and the OUT file it follows at the next
// logon.
namespace murk::standin {

inline constexpr const char* Module_Menu_Name = "`!Murkhollow`0 v3.00";

// The module's entry line as it stands in 3RDPARTY.DAT: "<program> /N* /G<LORD dir>" with the
// directory's trailing separator dropped.
std::string Module_Command_Line(const std::string& program, const std::string& lord_dir);

struct Create_Options {
  // The module's program; when empty, 3RDPARTY.DAT gets no entry for it.
  std::string module_program;
};

// Makes `dir` a LORD directory: LORD.EXE (a placeholder), PLAYER.DAT, LOGNOW.TXT, 3RDPARTY.DAT,
// GARDEN.TXT, MARRAGE.DAT and MARBARD.DAT. `dir` is created when missing; files in it are
// replaced.
void Create_Lord_Dir(const std::string& dir, const Lord_Setup& setup,
                     const Create_Options& options);

// The module's configuration as INSTALL would leave it for these two directories (both with a
// trailing separator), with small daily limits for tests and the demo; and writing it.
Igm_Config Default_Module_Config(const std::string& module_dir, const std::string& lord_dir);
void Write_Module_Config(const std::string& module_dir, const Igm_Config& config);

// How the player is connected, which decides INFO lines 9 to 11.
enum class Connection {
  Local,   // comm port 0: the sysop at the console
  Pty,     // a caller on the BBS's pseudo-terminal: a comm port, line 11 the port's baud rate
  Socket,  // a caller on a socket the door inherits: a comm port, line 11 the descriptor
};

struct Info_Options {
  Connection connection = Connection::Local;
  int socket_fd = -1;
  int minutes_left = 60;
  int baud_rate = 38400;
  bool rip = false;
  bool fairy = false;
  bool registered = true;
  bool clean_mode = false;
};

// The drop file LORD writes for `player` (its record from PLAYER.DAT): account number, ANSI, the
// handle, the real name split in first and last, the connection.
Info_Drop Make_Info(const Lord_Player& record, int player, const Info_Options& options);
// Writes INFO.<node> in `dir` for record `player` of its PLAYER.DAT; returns what was written.
Info_Drop Write_Info(const std::string& dir, int node, int player, const Info_Options& options);
std::optional<Info_Drop> Read_Info(const std::string& dir, int node);

// Fields of a PLAYER.DAT record and of a MURKPLAY.DAT record, for assertions.
Lord_Player Read_Player(const std::string& dir, int player);
std::vector<Player_Record> Read_Module_Records(const std::string& murkplay_path);

struct Third_Party_Entry {
  std::string command;
  std::string name;
};
std::vector<Third_Party_Entry> Read_Third_Party(const std::string& dir);
// The entry whose menu name names Murkhollow (colour codes and case aside); nullopt when none.
std::optional<Third_Party_Entry> Module_Entry(const std::string& dir);

// A command line as LORD runs it: every '*' becomes the node number, then it is split on blanks
// (no shell). A program path that does not exist as written is looked up without regard to case,
// one directory at a time, as a DOS file system would find it.
std::vector<std::string> Command_Argv(const std::string& command_line, int node);
std::string Resolve_Path_Any_Case(const std::string& path);

// What LORD finds in OUT.<player>: line 1 for its lists, and the command to run at the player's
// next logon when line 2 is there and is not QUIT.
struct Out_File {
  std::string status;
  std::optional<std::string> command;
};
std::optional<Out_File> Read_Out_File(const std::string& dir, int player);

}  // namespace murk::standin
