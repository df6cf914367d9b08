// The real convmurk as a sysop runs it: at the terminal (colours, the pauses waiting for a key),
// from a script (nothing to wait for), with its command line; and the database it writes opened
// by the real module on a player's visit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/e2e_game.hpp"
#include "support/old_database.hpp"
#include "text/cp437.hpp"

namespace murk::test {
namespace {

constexpr const char* Visit_Date = "2026-03-10T21:00:00";
constexpr const char* Menu_Prompt = "Lair Menu: (? for menu.";

// The converter started through a symbolic link in the module directory, as the module is.
std::string Install_Converter(const std::string& module_dir) {
  std::string link = module_dir + "convmurk";
  std::filesystem::create_symlink(std::string(MURK_BIN_DIR) + "/convmurk", link);
  return link;
}

// Tess (the game's player 0) with a day's counts, then records of other players.
std::vector<Old_Player_Record> Old_Database_With_Tess(int others) {
  Old_Player_Record tess = Old_Player("Tess Tester", "Tess", 0, -1);
  tess.Visits_Today() = 1;
  tess.Lays_Today() = 2;
  tess.Gold_Today() = 777777;
  tess.Exp_Today() = 4321;
  tess.set_Conan_Paid(true);
  std::vector<Old_Player_Record> records{tess};
  for (int i = 1; i <= others; ++i)
    records.push_back(Old_Record(i));
  return records;
}

TEST(Convmurk_At_The_Terminal, Converts_With_Colours_And_Pauses_Then_A_Visit_Uses_The_Result) {
  for (const auto encoding : {Vterm_Screen::Encoding::Cp437, Vterm_Screen::Encoding::Utf8}) {
    const bool utf8 = encoding == Vterm_Screen::Encoding::Utf8;
    SCOPED_TRACE(utf8 ? "UTF-8 locale" : "C locale");
    E2e_Game game;
    const std::string converter = Install_Converter(game.module_dir);
    const std::vector<Old_Player_Record> old = Old_Database_With_Tess(44);
    Replace_File(game.module_dir + "MK27PLAY.DAT", Old_Database_Bytes(old));

    E2e_Driver sysop(E2e_Driver::Mode::Pty, encoding);
    sysop.Start(Launch{converter, {}, {{"LC_ALL", utf8 ? "C.UTF-8" : "C"}}, "/"});
    const std::string released = "\xFE  v1.20 Officially released on:  October 03rd, 2007.";
    ASSERT_TRUE(sysop.Wait_For(Cp437_To_Utf8(released)));
    // The square in the console's grey, then yellow, light cyan and light magenta.
    const Vterm_Screen& screen = sysop.Screen();
    std::optional<Vterm_Screen::Position> at = screen.Find(Cp437_To_Utf8(released));
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->row, 5) << "after the cleared screen's blank line and three more";
    EXPECT_EQ(screen.Colour_At(at->row, 1), (Vterm_Screen::Colour{7}));
    for (const auto& [column, colour] :
         std::vector<std::pair<int, int>>{{4, 14}, {8, 14}, {10, 11}, {32, 11}, {35, 13}, {53, 13}})
      EXPECT_EQ(screen.Colour_At(at->row, column), (Vterm_Screen::Colour{colour}))
          << "column " << column;
    ASSERT_TRUE(sysop.Wait_For(Cp437_To_Utf8("\xFE   Looking in directory: " + game.module_dir)));

    // It waits at each pause until the sysop presses a key.
    for (const char* last_before : {"Lord 19", "Lord 39"}) {
      ASSERT_TRUE(sysop.Wait_For(std::string("Processing old record of ") + last_before +
                                 "\n     <PAUSE>"));
      sysop.Read_For(std::chrono::milliseconds(300));
      EXPECT_FALSE(sysop.Exited());
      EXPECT_FALSE(std::filesystem::exists(game.module_dir + "MURKPLAY.DAT"))
          << "nothing is written before the last record";
      sysop.Type(" ");
    }
    ASSERT_TRUE(sysop.Wait_For(Cp437_To_Utf8("\xFE FINISHED:  Converted 45 database records.")));
    EXPECT_EQ(sysop.Wait_Exit(), 0);
    EXPECT_EQ(Read_File(game.module_dir + "MURKPLAY.DAT"), Expected_Database_Bytes(old));

    // Tess visits the same day: the module finds her converted record and counts the visit in it.
    E2e_Driver caller(E2e_Driver::Mode::Pty);
    game.Run(caller, game.Entry_Command(), 0, Visit_Date);
    int seen = Answer_More_Until(caller, {"Enter_IGM", Menu_Prompt});
    ASSERT_GE(seen, 0);
    if (seen == 0) {
      caller.Type("A");
      ASSERT_EQ(Answer_More_Until(caller, {Menu_Prompt}), 0);
    }
    caller.Type("L");
    EXPECT_EQ(Answer_More_Until_Exit(caller), 0);

    const std::vector<Player_Record> records = game.Records();
    ASSERT_EQ(records.size(), old.size()) << "the visit appended a record of its own";
    const Player_Record& tess = records[0];
    EXPECT_EQ(tess.Real_Name(), "Tess Tester");
    EXPECT_EQ(tess.Visits_Today(), 2);
    EXPECT_EQ(tess.Lays_Today(), 2);
    EXPECT_EQ(tess.Gold_Today(), 777777);
    EXPECT_EQ(tess.Exp_Today(), 4321);
    EXPECT_TRUE(tess.Conan_Paid());
    for (std::size_t i = 1; i < records.size(); ++i)
      EXPECT_EQ(records[i], Expected_Conversion(old[i])) << "record " << i;
  }
}

// What the sysop meets when MK27PLAY.DAT is a FIFO, or when the converter is killed: the lines
// up to then on the screen at once, an end at once with its code, and nothing written.
TEST(Convmurk_At_The_Terminal, A_Fifo_Or_A_Signal_Ends_It_At_Once_And_Nothing_Is_Written) {
  E2e_Game game;
  const std::string converter = Install_Converter(game.module_dir);
  Replace_File(game.module_dir + "MURKPLAY.DAT", "previous");
  ASSERT_EQ(::mkfifo((game.module_dir + "MK27PLAY.DAT").c_str(), 0666), 0);
  {
    E2e_Driver sysop(E2e_Driver::Mode::Pty);
    sysop.Start(Launch{converter, {}, {{"LC_ALL", "C"}}, "/"});
    EXPECT_EQ(sysop.Wait_Exit(std::chrono::seconds(10)), 5);
    const std::string screen = sysop.Screen_Text();
    EXPECT_NE(screen.find("Searching for file:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("it is a FIFO, not a regular file"), std::string::npos) << screen;
    EXPECT_NE(screen.find("MURKPLAY.DAT was not changed."), std::string::npos) << screen;
  }
  std::filesystem::remove(game.module_dir + "MK27PLAY.DAT");

  Replace_File(game.module_dir + "MK27PLAY.DAT", Old_Database_Bytes(Old_Records(45)));
  E2e_Driver sysop(E2e_Driver::Mode::Pty);
  sysop.Start(Launch{converter, {}, {{"LC_ALL", "C"}}, "/"});
  ASSERT_TRUE(sysop.Wait_For("<PAUSE>"));
  sysop.Signal(SIGTERM);
  EXPECT_EQ(sysop.Wait_Exit(std::chrono::seconds(10)), 130);
  EXPECT_EQ(Read_File(game.module_dir + "MURKPLAY.DAT"), "previous");
  EXPECT_FALSE(std::filesystem::exists(game.module_dir + "MURKPLAY.OLD"));
}

// The converter's output and exit code with standard input and output no terminal (the driver's
// socket mode gives it /dev/null and a pipe): the run a script makes.
struct Script_Run {
  int code = -1;
  std::string output;
};

Script_Run Run_From_Script(const std::string& program, std::vector<std::string> arguments = {}) {
  E2e_Driver driver(E2e_Driver::Mode::Socket);
  driver.Start(Launch{program, std::move(arguments), {{"LC_ALL", "C"}}, "/"});
  std::optional<int> code = driver.Wait_Exit(std::chrono::seconds(20));
  return {code.value_or(-1), driver.Local_Output()};
}

TEST(Convmurk_From_A_Script, Runs_Through_Without_Waiting_In_Plain_Text) {
  Temp_Dir dir("murk-convmurk");
  const std::string converter = Install_Converter(dir.Path());
  const std::vector<Old_Player_Record> old = Old_Records(200);
  Replace_File(dir / "MK27PLAY.DAT", Old_Database_Bytes(old));

  const Script_Run run = Run_From_Script(converter);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Read_File(dir / "MURKPLAY.DAT"), Expected_Database_Bytes(old));
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no colours or clears in a log";
  EXPECT_EQ(run.output.rfind(" \r\n\xFE Running M.U.R.K. v2.70 to v3.00", 0), 0u);
  EXPECT_NE(run.output.find("\xFE  v1.20 Officially released on:  October 03rd, 2007.\r\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("\xFE   Looking in directory: " + dir.Path() + "\r\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("\xFE FINISHED:  Converted 200 database records.\r\n"),
            std::string::npos);
}

TEST(Convmurk_From_A_Script, Command_Line) {
  Temp_Dir dir("murk-convmurk");
  const std::string converter = Install_Converter(dir.Path());
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> shown;
  };
  for (const Case& c : {
           Case{{}, 1, {"\xFE The file MK27PLAY.DAT is missing from this directory."}},
           Case{{"--help"}, 0, {"Usage: convmurk", dir.Path(), "Exit codes:", "MURKPLAY.OLD"}},
           Case{{"--version"}, 0, {"convmurk v1.20"}},
           Case{{"MK27PLAY.DAT"},
                64,
                {"convmurk: unknown argument \"MK27PLAY.DAT\"", "works in " + dir.Path()}},
       }) {
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments[0]);
    const Script_Run run = Run_From_Script(converter, c.arguments);
    EXPECT_EQ(run.code, c.code) << run.output;
    for (const std::string& text : c.shown)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
    // Nothing written in any of these cases: the link is all the directory holds.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"convmurk"});
  }
}

}  // namespace
}  // namespace murk::test
