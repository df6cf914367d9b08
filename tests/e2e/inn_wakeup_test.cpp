// A night at the Inn through the real program and the LORD stand-in: the player goes to sleep,
// the stand-in follows the OUT file at the next day's logon as LORD does, and the module wakes the
// player up; the player then answers the question whether to go back to LORD.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "support/e2e_driver.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Node = 1;
constexpr const char* Day_One = "2026-03-10T21:00:00";
constexpr const char* Day_Two = "2026-03-11T08:00:00";
constexpr const char* Menu_Prompt = "Lair Menu: (? for menu.";

// Answers every MORE prompt until one of `texts` is on the screen; returns its index, or -1 (and
// fails the test) when the program ends first or nothing comes for a long while. A prompt is
// answered once: the next answer waits until the program has sent something after the key.
int Answer_More_Until(E2e_Driver& driver, std::initializer_list<std::string_view> texts) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  std::size_t answered_at = std::string::npos;
  while (Clock::now() < deadline) {
    int index = 0;
    for (std::string_view text : texts) {
      if (driver.Screen().Contains(text)) return index;
      ++index;
    }
    if (driver.Exited()) break;
    if (driver.Screen().Contains("<MORE>") && driver.Received().size() != answered_at) {
      answered_at = driver.Received().size();
      driver.Type(" ");
    }
    driver.Read_For(std::chrono::milliseconds(20));
  }
  std::string wanted;
  for (std::string_view text : texts)
    wanted += " \"" + std::string(text) + "\"";
  ADD_FAILURE() << "never saw" << wanted << "; the screen:\n" << driver.Screen().Dump();
  return -1;
}

// Answers MORE prompts until the program ends; its exit code.
std::optional<int> Answer_More_Until_Exit(E2e_Driver& driver) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  std::size_t answered_at = std::string::npos;
  while (!driver.Exited() && Clock::now() < deadline) {
    if (driver.Screen().Contains("<MORE>") && driver.Received().size() != answered_at) {
      answered_at = driver.Received().size();
      driver.Type(" ");
    }
    driver.Read_For(std::chrono::milliseconds(20));
  }
  return driver.Wait_Exit();
}

// A LORD directory with one player and the module installed beside it, in a directory whose name
// has capitals (it must reach the OUT file as it is).
class Inn_Game {
 public:
  Inn_Game() : lord_dir(root / "Lord/"), module_dir(root / "MurkLair/") {
    program = module_dir + "murkhol3";
    std::filesystem::create_directories(module_dir);
    std::filesystem::create_symlink(std::string(MURK_BIN_DIR) + "/murkhol3", program);
    standin::Lord_Setup setup = standin::Parse_Lord_Setup(
        "[player]\nName = Tess\nReal_Name = Tess Tester\nGold = 5000\nCharm = 100\n", "players");
    standin::Create_Lord_Dir(lord_dir, setup, {program});
    standin::Write_Module_Config(module_dir, standin::Default_Module_Config(module_dir, lord_dir));
  }

  // What LORD does before it runs a command line for the player: the drop file, then the
  // command with the node for its *, split on blanks.
  void Run(E2e_Driver& driver, const std::string& command, const char* date) {
    standin::Info_Options info;
    info.connection = standin::Connection::Pty;
    standin::Write_Info(lord_dir, Node, 0, info);
    std::vector<std::string> argv = standin::Command_Argv(command, Node);
    ASSERT_FALSE(argv.empty());
    driver.Start(Launch{
        argv[0],
        {argv.begin() + 1, argv.end()},
        {{"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "7"}, {"MURK_DATE", date}, {"LC_ALL", "C"}},
        {}});
  }

  Lord_Player Lord() const { return standin::Read_Player(lord_dir, 0); }
  Player_Record Record() const {
    std::vector<Player_Record> records = standin::Read_Module_Records(module_dir + "MURKPLAY.DAT");
    return records.empty() ? Player_Record{} : records.front();
  }

  Temp_Dir root{"murk-e2e"};
  const std::string lord_dir;
  const std::string module_dir;
  std::string program;
};

// The first evening: into the Lair from LORD's menu, and a room at Alec's for the night.
void Go_To_Sleep(Inn_Game& game) {
  std::optional<standin::Third_Party_Entry> entry = standin::Module_Entry(game.lord_dir);
  ASSERT_TRUE(entry.has_value());
  E2e_Driver evening(E2e_Driver::Mode::Pty);
  game.Run(evening, entry->command, Day_One);
  int seen = Answer_More_Until(evening, {"Enter_IGM", Menu_Prompt});
  ASSERT_GE(seen, 0);
  if (seen == 0) {
    evening.Type("A");
    ASSERT_EQ(Answer_More_Until(evening, {Menu_Prompt}), 0);
  }
  evening.Type("S");
  ASSERT_EQ(Answer_More_Until(evening, {"So, will you pay the rental fee?"}), 0);
  evening.Type("Y");
  ASSERT_EQ(Answer_More_Until(evening, {"Getting your Inn Room"}), 0);
  EXPECT_EQ(Answer_More_Until_Exit(evening), 0);
}

TEST(Inn_Wake_Up, Sleep_Then_Lord_Follows_The_Out_File_And_Wakes_The_Player) {
  for (const char answer : {'Y', 'N'}) {
    SCOPED_TRACE(std::string("return to LORD? ") + answer);
    Inn_Game game;
    Go_To_Sleep(game);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game.Lord().Gold(), 4000);
    EXPECT_TRUE(game.Record().Asleep_In_Inn());

    // The OUT file: the status for LORD's lists and the command for the next logon, naming this
    // program and the LORD directory with the capitals they have.
    std::optional<standin::Out_File> out = standin::Read_Out_File(game.lord_dir, 0);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->status, "is sleeping at `#\"Murkhollow\".");
    ASSERT_TRUE(out->command.has_value());
    EXPECT_EQ(*out->command, game.program + " /N* /G" + game.lord_dir + " \\WAKEUP");

    // The next morning the player logs on to LORD again, which runs the OUT file's command.
    E2e_Driver morning(E2e_Driver::Mode::Pty);
    game.Run(morning, *out->command, Day_Two);
    ASSERT_EQ(
        Answer_More_Until(morning, {"are about to be awakened by the awesomely sexy Leilani."}), 0);
    ASSERT_EQ(Answer_More_Until(morning, {"You are awakened by the extremely sexy Leilani"}), 0);
    ASSERT_EQ(Answer_More_Until(morning, {"Do you wish to return to LORD now? [y/N]"}), 0);
    morning.Type(std::string(1, answer));
    if (answer == 'Y') {
      ASSERT_EQ(Answer_More_Until(morning, {"trip will not count against your Visits per Day"}), 0);
    } else {
      ASSERT_EQ(Answer_More_Until(morning, {"allowed Visits per Day limit of 3."}), 0);
      ASSERT_EQ(Answer_More_Until(morning, {Menu_Prompt}), 0);
      morning.Type("L");
    }
    EXPECT_EQ(Answer_More_Until_Exit(morning), 0);

    // Awake: LORD lists the player as visiting and has nothing more to run.
    out = standin::Read_Out_File(game.lord_dir, 0);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->status, "is visiting at `#\"Murkhollow\".");
    EXPECT_FALSE(out->command.has_value());
    const Player_Record record = game.Record();
    EXPECT_FALSE(record.Asleep_In_Inn());
    EXPECT_EQ(record.Visits_Today(), answer == 'Y' ? 0 : 1);
    // The first visit of the day with charm enough: Leilani's morning greeting.
    const Lord_Player lord = game.Lord();
    EXPECT_EQ(lord.Lays(), 1);
    EXPECT_EQ(lord.Hit_Max(), 45);
  }
}

}  // namespace
}  // namespace murk::test
