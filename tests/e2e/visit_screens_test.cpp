// A first visit through the real program, started by the LORD stand-in on a pseudo-terminal: the
// entrance encounter, the Lair menu, and (for the sysop's own character, who may see them) the
// usage reports at the way out; then the files LORD and the module are left with.
#include <gtest/gtest.h>

#include "common/sysop_log.hpp"
#include "platform/files.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_game.hpp"
#include "support/golden_screen.hpp"

namespace murk::test {
namespace {

constexpr const char* Day = "2026-03-10T21:00:00";

TEST(Visit_Screens, Entrance_Menu_And_Usage_Report_Of_A_First_Visit) {
  E2e_Game game({.adjust_config = [](Igm_Config& config) { config.Sysop_Lord_Name = "TESS"; }});
  E2e_Driver door(E2e_Driver::Mode::Pty);
  game.Run(door, game.Entry_Command(), 0, Day);

  ASSERT_EQ(Answer_More_Until(door, {"Enter_IGM"}), 0);
  ASSERT_TRUE(door.Wait_For("What is your choice, Tess?: "));
  Expect_Screen_Matches_Golden(door.Screen(), "entrance_encounter");
  door.Type("A");

  ASSERT_EQ(Answer_More_Until(door, {"Lair Menu: (? for menu."}), 0);
  ASSERT_TRUE(door.Wait_For("What is your choice, Tess?: "));
  Expect_Screen_Matches_Golden(door.Screen(), "lair_menu");
  // "Lair Menu:" in light green, as its colour code says.
  EXPECT_EQ(door.Screen().Colour_At(20, 3).foreground, 10);
  door.Type("L");

  ASSERT_EQ(Answer_More_Until(door, {"Do you wish to see the Stats Screen?"}), 0);
  ASSERT_TRUE(door.Wait_For("Enter your choice here:"));
  door.Type("N");
  ASSERT_TRUE(door.Wait_For("Do you wish to see the IGM Usage Reports?"));
  ASSERT_TRUE(door.Wait_For("Enter your choice here:"));
  door.Type("Y");
  ASSERT_TRUE(door.Wait_For("Displaying 2nd IGM Usage Report after PAUSE on new screen."));
  Expect_Screen_Matches_Golden(door.Screen(), "usage_report_page_1");

  EXPECT_EQ(Answer_More_Until_Exit(door), 0);

  const std::vector<Player_Record> records = game.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Lord_Name(), "Tess");
  EXPECT_EQ(records[0].Visits_Today(), 1);
  EXPECT_EQ(game.Lord().On_Now(), 1);
  const std::vector<std::string> info = Split_Lines(Read_File(game.lord_dir + "INFO.1"));
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(info[0], "0");
  const std::vector<std::string> usage = Split_Lines(Read_File(game.module_dir + "MK-USAGE.TXT"));
  ASSERT_GE(usage.size(), 6u);
  EXPECT_EQ(usage[5].substr(0, 22), "Tess                  ");
}

}  // namespace
}  // namespace murk::test

namespace murk::test {
namespace {

// Started by its name alone, the program finds its directory on PATH, as a shell or a host that
// searches PATH starts it; its files are the ones beside it there, whatever directory it runs in.
TEST(Program_Dir, Found_On_Path_When_Started_By_Name) {
  E2e_Game game;
  standin::Write_Info(game.lord_dir, 1, 0, {.connection = standin::Connection::Pty});
  E2e_Driver door(E2e_Driver::Mode::Pty);
  door.Start(Launch{
      "/usr/bin/env",
      {"PATH=" + game.module_dir + ":/usr/bin:/bin", "murkhol3", "/N1", "/G" + game.lord_dir},
      {{"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "1"}, {"LC_ALL", "C"}},
      "/"});
  ASSERT_EQ(Answer_More_Until(door, {"Enter_IGM", "Read_Config Error"}), 0);
  door.Type("Q");
  EXPECT_EQ(Answer_More_Until_Exit(door), 0);
  EXPECT_EQ(game.Records().size(), 1u);
}

// A setting the program cannot use is the sysop's to mend: a visit on a pseudo-terminal, whose
// standard error is the caller's screen, tells it in the log alone; a sysop command on its
// standard error.
TEST(Settings_Warning, Goes_To_The_Log_In_A_Visit_And_To_Standard_Error_In_A_Command) {
  E2e_Game game;
  standin::Write_Info(game.lord_dir, 1, 0, {.connection = standin::Connection::Pty});
  const std::string warning = "MURK_STALE_LOCK_MS=soon is not a whole number";
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"MURK_STALE_LOCK_MS", "soon"},
      {"MURK_DELAY_SCALE", "0"},
      {"MURK_SEED", "1"},
      {"LC_ALL", "C"}};
  E2e_Driver door(E2e_Driver::Mode::Pty);
  door.Start(Launch{game.program, {"/N1", "/G" + game.lord_dir}, environment, "/"});
  const Plain_Visit visit = Play_In_And_Out(door);
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_EQ(Plain_Text(door.Received()).find(warning), std::string::npos)
      << "on the caller's screen";
  const std::string log = Read_File(game.module_dir + Log_File_Name);
  EXPECT_NE(log.find("node 1: " + warning), std::string::npos) << log;

  E2e_Driver command(E2e_Driver::Mode::Socket);
  command.Start(Launch{game.program, {"CHECK"}, environment, game.module_dir});
  command.Wait_Exit(std::chrono::seconds(30));
  EXPECT_NE(command.Local_Output().find("murkhol3: " + warning), std::string::npos)
      << command.Local_Output();
}

}  // namespace
}  // namespace murk::test
