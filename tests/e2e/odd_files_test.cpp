// Files that are no files, or larger than any real one, met by the real program at a visit: a
// FIFO, a link to /dev/zero or a directory under a data file's name ends the visit at once with
// the error that says so (before, a FIFO hung it and /dev/zero was read until memory ran out),
// and a file grown past any real size is read no further than its limit, with one line in the
// sysop's log about it and none for the caller (before, a 100 MB database sent one line per record
// to the caller at the day's rebuild).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_limits.hpp"
#include "common/player_record.hpp"
#include "common/sysop_log.hpp"
#include "core/daily.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Day = "2026-03-10T21:00:00";

enum class Odd { Fifo, Link_To_Dev_Zero, Directory };

struct Odd_Kind {
  Odd odd;
  const char* says;  // what the error says the name is
};
constexpr Odd_Kind Odd_Kinds[] = {
    {Odd::Fifo, "it is a FIFO, not a regular file"},
    {Odd::Link_To_Dev_Zero, "it is a character device, not a regular file"},
    {Odd::Directory, "it is a directory"},
};

void Make_Odd(const std::string& path, Odd odd) {
  fs::remove(path);
  switch (odd) {
    case Odd::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      break;
    case Odd::Link_To_Dev_Zero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Odd::Directory:
      fs::create_directories(path + "/inside");
      break;
  }
}

std::string Record_Bytes(const std::string& real_name, const std::string& lord_name, int number) {
  Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  record.Player_Num() = static_cast<std::uint8_t>(number);
  record.Visits_Today() = 1;
  return std::string(reinterpret_cast<const char*>(record.Bytes().data()),
                     Player_Record::Record_Size);
}

// A visit played on the caller's socket, its standard error apart.
struct Visit_Run {
  explicit Visit_Run(E2e_Game& game) : door(E2e_Driver::Mode::Socket) {
    standin::Write_Info(
        game.lord_dir, 1, 0,
        {.connection = standin::Connection::Socket, .socket_fd = door.Socket_Handle()});
  }
  void Start(E2e_Game& game) {
    const std::vector<std::string> argv = standin::Command_Argv(game.Entry_Command(), 1);
    door.Start(
        Launch{argv.at(0),
               {argv.begin() + 1, argv.end()},
               {{"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "1"}, {"MURK_DATE", Day}, {"LC_ALL", "C"}},
               {}});
  }
  E2e_Driver door;
};

// The name of a data file made a FIFO, a link to /dev/zero or a directory: the visit ends at once
// with the run-time error that names the file and says what it is, the exit steps give the drop
// file back, and the name is left as it was.
TEST(Odd_Files, No_File_Under_A_Data_Files_Name_Ends_The_Visit_With_Its_Error_At_Once) {
  struct Where {
    const char* name;
    bool in_lord_dir;
  };
  for (const Where& where :
       {Where{"MURKHOL3.DAT", false}, Where{"MURKHOL3.ANS", false}, Where{"MURKPLAY.DAT", false},
        Where{"MURKTIME.DAT", false}, Where{"INFO.1", true}}) {
    for (const Odd_Kind& kind : Odd_Kinds) {
      SCOPED_TRACE(std::string(where.name) + ": " + kind.says);
      E2e_Game game;
      Visit_Run run(game);
      const std::string path = (where.in_lord_dir ? game.lord_dir : game.module_dir) + where.name;
      Make_Odd(path, kind.odd);
      const auto made = fs::symlink_status(path).type();
      run.Start(game);
      const Plain_Visit visit = Play_In_And_Out(run.door);
      EXPECT_FALSE(visit.reached_menu);
      EXPECT_EQ(visit.exit_code, 5);
      const std::string error = "Run-time error 5 (file access denied: " + std::string(kind.says);
      const std::string& local = run.door.Local_Output();
      EXPECT_NE(local.find(error), std::string::npos) << local;
      EXPECT_NE(local.find(where.name), std::string::npos) << local;
      EXPECT_EQ(fs::symlink_status(path).type(), made);
      // Without a drop file the caller is met on standard output, and nothing is given back.
      if (!where.in_lord_dir) {
        EXPECT_NE(Plain_Text(run.door.Received()).find(error), std::string::npos);
        EXPECT_EQ(Split_Lines(Read_File(game.lord_dir + "INFO.1")).size(), 14u);
      }
    }
  }
}

// How many lines of the sysop's log say that `name` is larger than any real one.
int Past_Limit_Lines(const E2e_Game& game, const std::string& name) {
  int lines = 0;
  for (const std::string& line : Read_Lines(game.module_dir + Log_File_Name, 1000))
    if (line.find(name + " holds ") != std::string::npos &&
        line.find("more than any real one") != std::string::npos)
      ++lines;
  return lines;
}

// A file larger than any real one of its kind: the visit reads what a real one holds, at its
// start, and goes on; the sysop's log tells of it once, the caller not at all.
TEST(Odd_Files, Larger_Than_Any_Real_One_Is_Read_To_Its_Limit_And_Told_Once) {
  // Whole records of other players, more than a database holds.
  const auto many_records = [] {
    std::string records;
    for (int n = 0; records.size() <= 4 * Player_Db_Limit; ++n)
      records += Record_Bytes("Other " + std::to_string(n), "Other", 1 + n % 100);
    return records;
  };
  struct Case {
    const char* what;
    const char* name;
    std::function<void(E2e_Game&)> make;
    std::function<void(const E2e_Game&, const std::string& caller_saw)> check;
  };
  const std::vector<Case> cases = {
      {"the configuration", "MURKHOL3.DAT",
       [](E2e_Game& game) {
         const std::string path = game.module_dir + "MURKHOL3.DAT";
         std::string content = Read_File(path);
         while (content.size() <= 2 * Config_File_Limit)
           content += "a comment line that no configuration holds\r\n";
         Replace_File(path, content);
       },
       [](const E2e_Game&, const std::string&) {}},
      {"the title screen", "MURKHOL3.ANS",
       [](E2e_Game& game) {
         const std::string path = game.module_dir + "MURKHOL3.ANS";
         Replace_File(path, Read_File(path) + std::string(2 * Title_Screen_Limit, ' ') + "END");
       },
       [](const E2e_Game&, const std::string&) {}},
      {"the drop file", "INFO.1",
       [](E2e_Game& game) {
         const std::string path = game.lord_dir + "INFO.1";
         Replace_File(path, Read_File(path) + std::string(2 * Info_Drop_Limit, 'x'));
       },
       [](const E2e_Game& game, const std::string&) {
         EXPECT_EQ(Split_Lines(Read_File(game.lord_dir + "INFO.1")).size(), 14u)
             << "it is given back as its 14 lines";
       }},
      {"the database, on a visit of the same day", "MURKPLAY.DAT",
       [&](E2e_Game& game) {
         Replace_File(game.module_dir + "MURKTIME.DAT", Maintenance_Date_Bytes(2026, 3, 10));
         Replace_File(game.module_dir + "MURKPLAY.DAT",
                      Record_Bytes("Tess Tester", "Tess", 0) + many_records());
       },
       [](const E2e_Game& game, const std::string&) {
         const std::string database = Read_File(game.module_dir + "MURKPLAY.DAT");
         EXPECT_GT(database.size(), 4 * Player_Db_Limit) << "the file is the sysop's to mend";
         Player_Record tess;
         std::copy_n(database.data(), Player_Record::Record_Size, tess.Bytes().data());
         EXPECT_EQ(tess.Visits_Today(), 2) << "the player's record was found and counted";
       }},
      {"the database, at the day's rebuild", "MURKPLAY.DAT",
       [&](E2e_Game& game) {
         Replace_File(game.module_dir + "MURKTIME.DAT", Maintenance_Date_Bytes(2026, 3, 9));
         Replace_File(game.module_dir + "MURKPLAY.DAT",
                      Record_Bytes("Tess Tester", "Tess", 0) + many_records());
       },
       [](const E2e_Game& game, const std::string& caller_saw) {
         EXPECT_EQ(Read_File(game.module_dir + "MURKPLAY.DAT").size(), Player_Record::Record_Size)
             << "the new day keeps the player alone";
         std::size_t skipped = 0;
         for (std::size_t at = 0;
              (at = caller_saw.find("Skipped record write for:", at)) != std::string::npos; ++at)
           ++skipped;
         EXPECT_EQ(skipped, std::size_t{Max_Player_Records} - 1)
             << "one line for each record a database holds, not for each record in the file";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    E2e_Game game;
    Visit_Run run(game);
    c.make(game);
    run.Start(game);
    const Plain_Visit visit = Play_In_And_Out(run.door);
    EXPECT_TRUE(visit.reached_menu);
    EXPECT_EQ(visit.exit_code, 0);
    const std::string caller_saw = Plain_Text(run.door.Received());
    EXPECT_EQ(Past_Limit_Lines(game, c.name), 1);
    EXPECT_EQ(caller_saw.find("more than any real one"), std::string::npos);
    c.check(game, caller_saw);
  }
}

// The gossip file grown past any real one: the listing shows its newest lines, which are at its
// end, and the log tells of it once.
TEST(Odd_Files, Gossip_Larger_Than_Any_Real_File_Shows_Its_Newest_Lines) {
  E2e_Game game;
  Visit_Run run(game);
  std::string gossip;
  const std::string old_line = "  `%" + std::string(200, 'o') + "\r\n";
  while (gossip.size() <= Gossip_File_Limit + 4096)
    gossip += "  `0Old`3 said:\r\n" + old_line;
  gossip += "  `0Newest`3 said:\r\n  `%the newest gossip of all\r\n";
  Replace_File(game.module_dir + "MURKTALK.TXT", gossip);
  run.Start(game);

  int menus = 0;
  int gossip_menus = 0;
  std::size_t before_keys = 0;
  for (int prompts = 0; prompts < 400; ++prompts) {
    const Prompt_Wait wait = Wait_For_Prompt_Or_End(run.door, before_keys);
    if (wait != Prompt_Wait::Waiting) break;
    const std::string rows = Prompt_Rows(run.door.Screen());
    before_keys = run.door.Received().size();
    if (At_More(run.door.Screen()))
      run.door.Type(" ");
    else if (rows.find("Enter_IGM") != std::string::npos)
      run.door.Type("A");
    else if (rows.find("Lair Gossip Options") != std::string::npos)
      run.door.Type(gossip_menus++ == 0 ? "D" : "Q");
    else if (rows.find("Lair Menu:") != std::string::npos)
      run.door.Type(menus++ == 0 ? "T" : "L");
    else
      ADD_FAILURE() << run.door.Screen().Dump();
  }
  EXPECT_EQ(run.door.Wait_Exit(), 0);
  EXPECT_EQ(gossip_menus, 2);
  EXPECT_NE(Plain_Text(run.door.Received()).find("the newest gossip of all"), std::string::npos);
  EXPECT_EQ(Past_Limit_Lines(game, "MURKTALK.TXT"), 1);
}

}  // namespace
}  // namespace murk::test
