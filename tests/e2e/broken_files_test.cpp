// Broken files and directories, met by the real program at a visit's start: LORD's PLAYER.DAT cut
// short, a drop file naming a player past its end, a configuration full of garbage, a player
// database that is empty or ends in a partial record, and directories that cannot be read or
// written. In each case the caller and the sysop's log (standard error) are told what is wrong
// and with which file, the exit steps run, and no file is damaged: every file the case does not
// let change is compared byte for byte.
//
// Where the visit can go on without guessing it does (the player's own records are whole); where
// it cannot, it ends before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "common/sysop_log.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Day = "2026-03-10T21:00:00";

constexpr const char* Two_Players = R"([player]
Name = Tess
Real_Name = Tess Tester
Gold = 5000
[player]
Name = Bob
Real_Name = Bob Other
Gold = 700
)";

// Every file of both directories by name ("Lord/PLAYER.DAT"), with its bytes.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take_Snapshot(const E2e_Game& game) {
  Snapshot files;
  for (const std::string& dir : {game.lord_dir, game.module_dir}) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
      if (!entry.is_regular_file() || entry.is_symlink()) continue;
      const std::string name =
          fs::path(dir).parent_path().filename().string() + "/" + entry.path().filename().string();
      files[name] = Read_File(entry.path().string());
    }
  }
  return files;
}

// A directory nobody may change entries in, for the length of a test, even the superuser: the
// mode bits for an ordinary user, the immutable attribute (where the file system has it) for
// root, whom mode bits do not stop.
class Read_Only_Dir {
 public:
  explicit Read_Only_Dir(std::string dir) : dir_(std::move(dir)) {
    if (::geteuid() != 0) {
      made_ = ::chmod(dir_.c_str(), 0555) == 0;
      return;
    }
    made_ = set_immutable(true);
  }
  ~Read_Only_Dir() {
    if (!made_) return;
    if (::geteuid() != 0)
      ::chmod(dir_.c_str(), 0755);
    else
      set_immutable(false);
  }
  Read_Only_Dir(const Read_Only_Dir&) = delete;
  Read_Only_Dir& operator=(const Read_Only_Dir&) = delete;
  bool Made() const { return made_; }

 private:
  bool set_immutable(bool on) {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string dir_;
  bool made_ = false;
};

struct Broken_Case {
  const char* name;
  // Breaks the game's files before the visit; may set an edit of the drop file, and may keep
  // something alive for the length of the visit (a read-only directory).
  std::function<std::shared_ptr<void>(E2e_Game&)> break_files;
  // Texts that the caller and standard error must both show.
  std::vector<std::string> told;
  // The visit goes on into the Lair (the player's own records are whole).
  bool goes_on;
  // Files that may change or appear, by Snapshot name; every other file stays byte for byte.
  std::set<std::string> may_change;
  // Further checks on the files afterwards, with the snapshot taken before the visit.
  std::function<void(const E2e_Game&, const Snapshot& before)> check = nullptr;
  // The command LORD runs, when it is not the module's menu entry.
  std::function<std::string(const E2e_Game&)> command = nullptr;
  // The texts go to standard error too: the case is a fault the sysop has to hear of.
  bool logged = true;
  // The caller is reached on the socket the drop file names. When the drop file cannot be read,
  // the door cannot know of the socket and speaks on standard output, where the host logs it.
  bool on_socket = true;
};

void PrintTo(const Broken_Case& c, std::ostream* out) {
  *out << c.name;
}

// What a plain visit writes: the drop file back, the player's LORD record, the day's database
// and its companions.
const std::set<std::string> Visit_Writes = {"Lord/INFO.1",           "Lord/PLAYER.DAT",
                                            "MurkLair/MURKPLAY.DAT", "MurkLair/MURKBACK.DAT",
                                            "MurkLair/MURKTIME.DAT", "MurkLair/MURKTALK.TXT",
                                            "MurkLair/MK-USAGE.TXT"};

std::set<std::string> Visit_Writes_And(std::initializer_list<std::string> more) {
  std::set<std::string> files = Visit_Writes;
  files.insert(more.begin(), more.end());
  return files;
}

std::string Cut(const std::string& bytes, std::size_t size) {
  return bytes.substr(0, size);
}

// A module record for Bob, as an earlier visit today left it.
std::string Bob_Record() {
  Player_Record bob;
  bob.set_Real_Name("Bob Other");
  bob.set_Lord_Name("Bob");
  bob.Player_Num() = 1;
  bob.Visits_Today() = 1;
  bob.Gold_Today() = 1234;
  return std::string(reinterpret_cast<const char*>(bob.Bytes().data()), Player_Record::Record_Size);
}

// MURKTIME.DAT for the visit's day, so the database is not rebuilt first.
std::string Stored_Date(int year, int month, int day) {
  std::string bytes;
  for (int value : {year, month, day}) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return bytes;
}

void Write(const std::string& path, const std::string& bytes) {
  Replace_File(path, bytes);
}

// The drop file as LORD wrote it, but for the player number on its first line.
void Edit_Info_Player(const E2e_Game& game, const std::string& player) {
  const std::string path = game.lord_dir + "INFO.1";
  const std::string info = Read_File(path);
  Write(path, player + info.substr(info.find('\r')));
}

std::vector<std::string> Config_Lines(const E2e_Game& game) {
  return Split_Lines(Read_File(game.module_dir + "MURKHOL3.DAT"), 100000);
}
void Write_Config_Lines(const E2e_Game& game, const std::vector<std::string>& lines) {
  Write(game.module_dir + "MURKHOL3.DAT", Join_Lines(lines));
}

std::vector<Broken_Case> Cases() {
  std::vector<Broken_Case> cases;

  cases.push_back({"PLAYER.DAT ends in a partial record of another player",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     const std::string path = game.lord_dir + "PLAYER.DAT";
                     Write(path, Cut(Read_File(path), Lord_Player::Record_Size + 100));
                     return nullptr;
                   },
                   {"PLAYER.DAT", "partial record"},
                   true,
                   Visit_Writes,
                   [](const E2e_Game& game, const Snapshot& before) {
                     // Only the player's own record was written; LORD's cut record is left as it
                     // was.
                     const std::string after = Read_File(game.lord_dir + "PLAYER.DAT");
                     const std::string& was = before.at("Lord/PLAYER.DAT");
                     ASSERT_EQ(after.size(), was.size());
                     EXPECT_EQ(after.substr(Lord_Player::Record_Size),
                               was.substr(Lord_Player::Record_Size));
                   }});

  cases.push_back({"the player's own record in PLAYER.DAT is cut",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     const std::string path = game.lord_dir + "PLAYER.DAT";
                     Write(path, Cut(Read_File(path), Lord_Player::Record_Size + 100));
                     Edit_Info_Player(game, "1");
                     return nullptr;
                   },
                   {"PLAYER.DAT", "LORD player 1", "cut short", "ends 100 bytes into"},
                   false,
                   {"Lord/INFO.1"}});

  cases.push_back({"INFO.1 names a player past the end of PLAYER.DAT",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     Edit_Info_Player(game, "7");
                     return nullptr;
                   },
                   {"PLAYER.DAT", "LORD player 7", "which holds 2 records"},
                   false,
                   {"Lord/INFO.1"}});

  cases.push_back({"MURKHOL3.DAT holds binary bytes",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     std::string garbage =
                         "\x7f"
                         "ELF\x02\x01\x01";
                     for (int i = 0; i < 600; ++i)
                       garbage += static_cast<char>((i * 37) % 256);
                     Write(game.module_dir + "MURKHOL3.DAT", garbage);
                     return nullptr;
                   },
                   {"MURKHOL3.DAT", "not a configuration file"},
                   false,
                   {"Lord/INFO.1"}});

  cases.push_back({"MURKHOL3.DAT has lines missing",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     std::vector<std::string> lines = Config_Lines(game);
                     lines.resize(5);
                     Write_Config_Lines(game, lines);
                     return nullptr;
                   },
                   // Read as empty lines: 0 visits a day, so the visit is refused as over the
                   // limit, and the file is left as it was.
                   {"MURKHOL3.DAT", "holds 5 of its 7 lines"},
                   false,
                   Visit_Writes});

  cases.push_back({"MURKHOL3.DAT has over-long lines",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     std::vector<std::string> lines = Config_Lines(game);
                     lines[2] = "Sam " + std::string(1000, 'S');
                     lines[4] = "The Stand-In BBS " + std::string(300, '=');
                     lines[5] = "3" + std::string(400, '0');
                     Write_Config_Lines(game, lines);
                     return nullptr;
                   },
                   {"MURKHOL3.DAT", "line 3", "line 5"},
                   true,
                   Visit_Writes_And({"MurkLair/MURKHOL3.DAT"}),
                   [](const E2e_Game& game, const Snapshot&) {
                     // The limit past 10 was put right as for any configuration; the long texts
                     // were cut.
                     const std::vector<std::string> lines = Config_Lines(game);
                     ASSERT_EQ(lines.size(), 7u);
                     EXPECT_EQ(lines[2], ("Sam " + std::string(1000, 'S')).substr(0, 50));
                     EXPECT_EQ(lines[5], "10");
                   }});

  cases.push_back({"MURKPLAY.DAT is empty",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     Write(game.module_dir + "MURKPLAY.DAT", "");
                     Write(game.module_dir + "MURKTIME.DAT", Stored_Date(2026, 3, 10));
                     return nullptr;
                   },
                   {"A new database record will be created"},
                   true,
                   Visit_Writes,
                   [](const E2e_Game& game, const Snapshot&) {
                     const std::vector<Player_Record> records = game.Records();
                     ASSERT_EQ(records.size(), 1u);
                     EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
                   },
                   nullptr,
                   false});

  for (const bool new_day : {false, true}) {
    cases.push_back(
        {new_day ? "MURKPLAY.DAT ends in a partial record, on a new day"
                 : "MURKPLAY.DAT ends in a partial record",
         [new_day](E2e_Game& game) -> std::shared_ptr<void> {
           Write(game.module_dir + "MURKPLAY.DAT", Bob_Record() + Cut(Bob_Record(), 50));
           Write(game.module_dir + "MURKTIME.DAT", Stored_Date(2026, 3, new_day ? 9 : 10));
           return nullptr;
         },
         {"MURKPLAY.DAT", "partial record", "MURKPLAY.BAD"},
         true,
         Visit_Writes_And({"MurkLair/MURKPLAY.BAD"}),
         [new_day](const E2e_Game& game, const Snapshot&) {
           // The whole record is used; the partial one is kept aside, not written over.
           EXPECT_EQ(Read_File(game.module_dir + "MURKPLAY.BAD"), Cut(Bob_Record(), 50));
           const std::string database = Read_File(game.module_dir + "MURKPLAY.DAT");
           ASSERT_EQ(database.size() % Player_Record::Record_Size, 0u);
           const std::vector<Player_Record> records = game.Records();
           if (new_day) {
             // The rebuild keeps only the current player, as on any new day.
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
           } else {
             ASSERT_EQ(records.size(), 2u);
             EXPECT_EQ(database.substr(0, Player_Record::Record_Size), Bob_Record());
             EXPECT_EQ(records[1].Real_Name(), "Tess Tester");
           }
         }});
  }

  cases.push_back({"MURKTIME.DAT is cut short, the database last changed the day before",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     Write(game.module_dir + "MURKPLAY.DAT", Bob_Record());
                     Set_Changed_At(game.module_dir + "MURKPLAY.DAT", {2026, 3, 9, 1, 22, 0, 0});
                     Write(game.module_dir + "MURKTIME.DAT", Cut(Stored_Date(2026, 3, 9), 3));
                     return nullptr;
                   },
                   {"MURKTIME.DAT holds 3 bytes, too few for a date"},
                   true,
                   Visit_Writes,
                   [](const E2e_Game& game, const Snapshot&) {
                     // The day's rebuild ran: only the current player is left, and the date
                     // file holds the day again.
                     const std::vector<Player_Record> records = game.Records();
                     ASSERT_EQ(records.size(), 1u);
                     EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
                     EXPECT_EQ(Read_File(game.module_dir + "MURKTIME.DAT"),
                               Stored_Date(2026, 3, 10));
                   }});

  cases.push_back({"the LORD directory is a file",
                   [](E2e_Game&) -> std::shared_ptr<void> { return nullptr; },
                   {"INFO.1", "Run-time error 3", "path not found"},
                   false,
                   {},
                   nullptr,
                   [](const E2e_Game& game) {
                     // LORD started with /G naming a file: every file "in" it is out of reach.
                     return game.program + " /N* /G" + game.lord_dir + "PLAYER.DAT";
                   },
                   true,
                   false});

  cases.push_back({"the LORD directory is read-only",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     auto guard = std::make_shared<Read_Only_Dir>(game.lord_dir);
                     if (!guard->Made()) return nullptr;
                     return guard;
                   },
                   {"creating .murklock in ", "Run-time error 5", "file access denied"},
                   false,
                   {}});

  cases.push_back({"the module directory is read-only",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     auto guard = std::make_shared<Read_Only_Dir>(game.module_dir);
                     if (!guard->Made()) return nullptr;
                     return guard;
                   },
                   {"creating .murklock in ", "Run-time error 5", "file access denied"},
                   false,
                   {"Lord/INFO.1", "Lord/PLAYER.DAT"}});

  cases.push_back({"the module's configuration cannot be read",
                   [](E2e_Game& game) -> std::shared_ptr<void> {
                     // A directory where the file should be: no one can read it as a file.
                     const std::string path = game.module_dir + "MURKHOL3.DAT";
                     fs::remove(path);
                     fs::create_directory(path);
                     return nullptr;
                   },
                   {"MURKHOL3.DAT", "Run-time error 5"},
                   false,
                   {"Lord/INFO.1", "Lord/PLAYER.DAT"}});
  return cases;
}

// The cases where the broken state needs something the machine may not offer.
bool Needs_Read_Only_Dir(const Broken_Case& c) {
  return std::string(c.name).find("read-only") != std::string::npos;
}

class Broken_Files : public ::testing::TestWithParam<Broken_Case> {};

TEST_P(Broken_Files, Told_Clearly_Exit_Steps_Run_Nothing_Damaged) {
  const Broken_Case& c = GetParam();
  E2e_Game game({.players = Two_Players});
  // On the socket, what the caller sees and what goes to standard error arrive apart.
  E2e_Driver door(E2e_Driver::Mode::Socket);
  standin::Write_Info(
      game.lord_dir, 1, 0,
      {.connection = standin::Connection::Socket, .socket_fd = door.Socket_Handle()});
  std::shared_ptr<void> keep = c.break_files(game);
  if (Needs_Read_Only_Dir(c) && !keep)
    GTEST_SKIP() << "this machine cannot make a directory read-only for this user (as root the "
                    "immutable attribute is needed, and the file system here does not have it)";
  const Snapshot before = Take_Snapshot(game);

  const std::vector<std::string> argv =
      standin::Command_Argv(c.command ? c.command(game) : game.Entry_Command(), 1);
  door.Start(
      Launch{argv.at(0),
             {argv.begin() + 1, argv.end()},
             {{"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "1"}, {"MURK_DATE", Day}, {"LC_ALL", "C"}},
             {}});
  const Plain_Visit visit = Play_In_And_Out(door);
  keep.reset();

  ASSERT_TRUE(visit.exit_code.has_value());
  EXPECT_LT(*visit.exit_code, 128) << "the program died of a signal";
  EXPECT_EQ(visit.reached_menu, c.goes_on);
  const std::string seen = Plain_Text(c.on_socket ? door.Received() : door.Local_Output());
  // Where the module directory cannot be written, standard error says that the log cannot be.
  const std::optional<std::string> log_file = Read_File_If_Present(game.module_dir + Log_File_Name);
  const bool log_refused =
      door.Local_Output().find("MURKHOL3.LOG could not be written") != std::string::npos;
  EXPECT_TRUE(log_file || log_refused) << "no MURKHOL3.LOG, and standard error does not say why";
  const std::string log = log_file.value_or(door.Local_Output());
  for (const std::string& text : c.told) {
    EXPECT_NE(seen.find(text), std::string::npos)
        << "the caller was not told \"" << text << "\"; the caller saw:\n"
        << seen;
    if (c.logged) {
      EXPECT_NE(door.Local_Output().find(text), std::string::npos)
          << "standard error does not say \"" << text << "\"; it holds:\n"
          << door.Local_Output();
      EXPECT_NE(log.find(text), std::string::npos)
          << "the sysop's log does not say \"" << text << "\"; it holds:\n"
          << log;
    }
  }
  if (!c.logged) {
    EXPECT_EQ(door.Local_Output(), "") << "nothing is wrong to tell the sysop of";
  }
  // The exit steps ran: the farewell, and the drop file given back whole when one was read.
  EXPECT_NE(seen.find("Returning to Legend of the Red Dragon."), std::string::npos) << seen;
  if (c.on_socket) {
    EXPECT_EQ(Split_Lines(Read_File(game.lord_dir + "INFO.1")).size(), 14u);
  }

  const Snapshot after = Take_Snapshot(game);
  // The sysop's log is made and written by every visit.
  auto is_log = [](const std::string& name) { return Name_Of(name) == Log_File_Name; };
  for (const auto& [name, bytes] : before) {
    if (c.may_change.count(name) || is_log(name)) continue;
    auto found = after.find(name);
    if (found == after.end())
      ADD_FAILURE() << name << " is gone";
    else
      EXPECT_TRUE(found->second == bytes) << name << " was changed";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name) && !c.may_change.count(name) && !is_log(name))
      ADD_FAILURE() << name << " was made";
  for (const std::string& dir : {game.lord_dir, game.module_dir}) {
    for (const std::string& lock : Lock_Files_In(dir))
      ADD_FAILURE() << "lock file left behind: " << lock;
    for (const std::string& temporary : Temporary_Files_In(dir))
      ADD_FAILURE() << "temporary file left behind: " << temporary;
  }
  if (c.check) c.check(game, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Broken_Files, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Broken_Case>& param_info) {
                           std::string name;
                           for (char ch : std::string(param_info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace murk::test
