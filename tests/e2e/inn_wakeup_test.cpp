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

#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

constexpr const char* Day_One = "2026-03-10T21:00:00";
constexpr const char* Day_Two = "2026-03-11T08:00:00";
constexpr const char* Menu_Prompt = "Lair Menu: (? for menu.";

// The first evening: into the Lair from LORD's menu, and a room at Alec's for the night.
void Go_To_Sleep(E2e_Game& game) {
  E2e_Driver evening(E2e_Driver::Mode::Pty);
  game.Run(evening, game.Entry_Command(), 0, Day_One, "7");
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
    // The module's directory name has capitals: the OUT file must name it as it is.
    E2e_Game game;
    Go_To_Sleep(game);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game.Lord().Gold(), 4000);
    ASSERT_EQ(game.Records().size(), 1u);
    EXPECT_TRUE(game.Records()[0].Asleep_In_Inn());

    // The OUT file: the status for LORD's lists and the command for the next logon, naming this
    // program and the LORD directory with the capitals they have.
    std::optional<standin::Out_File> out = standin::Read_Out_File(game.lord_dir, 0);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->status, "is sleeping at `#\"Murkhollow\".");
    ASSERT_TRUE(out->command.has_value());
    EXPECT_EQ(*out->command, game.program + " /N* /G" + game.lord_dir + " \\WAKEUP");

    // The next morning the player logs on to LORD again, which runs the OUT file's command.
    E2e_Driver morning(E2e_Driver::Mode::Pty);
    game.Run(morning, *out->command, 0, Day_Two, "7");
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
    ASSERT_EQ(game.Records().size(), 1u);
    const Player_Record record = game.Records()[0];
    EXPECT_FALSE(record.Asleep_In_Inn());
    EXPECT_EQ(record.Visits_Today(), answer == 'Y' ? 0 : 1);
    // The first visit of the day with charm enough: Leilani's morning greeting.
    const Lord_Player lord = game.Lord();
    EXPECT_EQ(lord.Lays(), 1);
    EXPECT_EQ(lord.Hit_Max(), 45);
  }
}

// Two married players sleep and wake in turn through the real program, as LORD runs them. What
// each sees of the other is taken from the OUT files the module left, as LORD leaves them: one
// stays after its player wakes up, saying that the player is visiting.
class Married_Sleepers {
 public:
  Married_Sleepers()
      : game({.players = "[player]\nName = Tess\nReal_Name = Tess Tester\nSex = 5\nLevel = 12\n"
                         "Gold = 40000\nCharm = 2000\nMarried_To = 1\n"
                         "[player]\nName = Bob\nReal_Name = Bob Other\nLevel = 12\n"
                         "Gold = 20000\nCharm = 2000\nMarried_To = 0\n"}) {}

  // A visit from LORD's menu that rents Alec's room; what the player was shown.
  std::string Sleep(int player, const char* date) {
    E2e_Driver evening(E2e_Driver::Mode::Pty);
    game.Run(evening, game.Entry_Command(), player, date, "7");
    int seen = Answer_More_Until(evening, {"Enter_IGM", Menu_Prompt});
    if (seen == 0) {
      evening.Type("A");
      seen = Answer_More_Until(evening, {Menu_Prompt});
    }
    if (seen < 0) return "";
    evening.Type("S");
    if (Answer_More_Until(evening, {"So, will you pay the rental fee?"}) != 0) return "";
    evening.Type("Y");
    EXPECT_EQ(Answer_More_Until_Exit(evening), 0);
    return Plain_Text(evening.Received());
  }

  // The next logon, which runs the OUT file's command: woken up, and back to LORD.
  std::string Wake(int player, const char* date) {
    std::optional<standin::Out_File> out = standin::Read_Out_File(game.lord_dir, player);
    if (!out || !out->command) {
      ADD_FAILURE() << "no wake-up command for player " << player;
      return "";
    }
    E2e_Driver morning(E2e_Driver::Mode::Pty);
    game.Run(morning, *out->command, player, date, "7");
    if (Answer_More_Until(morning, {"Do you wish to return to LORD now? [y/N]"}) != 0) return "";
    morning.Type("Y");
    EXPECT_EQ(Answer_More_Until_Exit(morning), 0);
    return Plain_Text(morning.Received());
  }

  E2e_Game game;
};

bool Has(const std::string& seen, std::string_view text) {
  return seen.find(text) != std::string::npos;
}

TEST(Inn_Wake_Up, A_Spouse_Counts_As_Asleep_Only_While_Asleep_And_Is_Named) {
  Married_Sleepers inn;
  const int tess = 0, bob = 1;

  // Tess takes a room first, then Bob: Alec moves him to her room and gives his rent back.
  inn.Sleep(tess, "2026-03-10T21:00:00");
  EXPECT_EQ(inn.game.Lord(tess).Gold(), 28000);
  const std::string bob_sleeps = inn.Sleep(bob, "2026-03-10T22:00:00");
  EXPECT_TRUE(Has(bob_sleeps, "\"I just remembered that Tess, your wife, ")) << bob_sleeps;
  EXPECT_TRUE(Has(bob_sleeps, "where Tess is sleeping.")) << bob_sleeps;
  EXPECT_EQ(inn.game.Lord(bob).Gold(), 20000);

  // The next morning Tess wakes beside her sleeping husband, and kisses him.
  const std::string tess_wakes = inn.Wake(tess, "2026-03-11T08:00:00");
  EXPECT_TRUE(Has(tess_wakes, "You pause long enough to kiss your spouse, Bob, on")) << tess_wakes;
  EXPECT_FALSE(Has(tess_wakes, "You get LAID"));

  // Bob wakes after her: she is up, so there is nobody to kiss, and Leilani has her way.
  const std::string bob_wakes = inn.Wake(bob, "2026-03-11T09:00:00");
  EXPECT_FALSE(Has(bob_wakes, "kiss your spouse")) << bob_wakes;
  EXPECT_TRUE(Has(bob_wakes, "You get LAID by that sexy hot tamale.")) << bob_wakes;
  EXPECT_EQ(inn.game.Lord(bob).Lays(), 1);

  // That evening Tess takes a room again. Bob is awake, so she pays for it and keeps paying.
  const std::string tess_sleeps_again = inn.Sleep(tess, "2026-03-11T21:00:00");
  EXPECT_FALSE(Has(tess_sleeps_again, "I just remembered")) << tess_sleeps_again;
  EXPECT_EQ(inn.game.Lord(tess).Gold(), 16000);
}

// A LORD directory whose path is so long that the command waking a sleeper would not fit on an
// OUT file's line (80 characters).
E2e_Game_Setup Long_Lord_Directory() {
  return {.lord_dir_name = "a_really_long_directory_name_for_the_lord_game"};
}

// The sysop is told in MURKHOL3.LOG, and on standard error too where that is not the caller's
// screen: on a BBS's pseudo-terminal the caller would see it.
class Inn_No_Room : public ::testing::TestWithParam<E2e_Driver::Mode> {};

TEST_P(Inn_No_Room, No_Room_Is_Sold_When_Lord_Could_Not_Wake_The_Sleeper) {
  E2e_Game game(Long_Lord_Directory());
  ASSERT_GT(game.program.size() + std::string(" /N* /G \\WAKEUP").size() + game.lord_dir.size(),
            80u);
  const bool socket = GetParam() == E2e_Driver::Mode::Socket;
  E2e_Driver door(GetParam());
  game.Run(door, game.Entry_Command(), 0, Day_One, "7");
  int seen = Answer_More_Until(door, {"Enter_IGM", Menu_Prompt});
  ASSERT_GE(seen, 0);
  if (seen == 0) {
    door.Type("A");
    ASSERT_EQ(Answer_More_Until(door, {Menu_Prompt}), 0);
  }
  door.Type("S");
  ASSERT_EQ(Answer_More_Until(door, {"Sorry, no rooms tonight:"}), 0);
  EXPECT_FALSE(door.Screen().Contains("So, will you pay the rental fee?"));
  ASSERT_EQ(Answer_More_Until(door, {Menu_Prompt}), 0);
  door.Type("L");
  EXPECT_EQ(Answer_More_Until_Exit(door), 0);

  EXPECT_EQ(game.Lord().Gold(), 5000) << "nothing is charged";
  EXPECT_FALSE(standin::Read_Out_File(game.lord_dir, 0).has_value());
  ASSERT_EQ(game.Records().size(), 1u);
  EXPECT_FALSE(game.Records()[0].Asleep_In_Inn());
  const std::string log = Read_File(game.module_dir + "MURKHOL3.LOG");
  EXPECT_NE(log.find("an OUT file's line holds 80"), std::string::npos) << log;
  EXPECT_NE(log.find("LORD directory (" + game.lord_dir + ")"), std::string::npos) << log;
  if (socket) {
    const std::string& logged = door.Local_Output();
    EXPECT_NE(logged.find("an OUT file's line holds 80"), std::string::npos) << logged;
  } else {
    const std::string screen = Plain_Text(door.Received());
    EXPECT_EQ(screen.find("an OUT file's line holds"), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Inn_No_Room,
                         ::testing::Values(E2e_Driver::Mode::Socket, E2e_Driver::Mode::Pty),
                         [](const ::testing::TestParamInfo<E2e_Driver::Mode>& mode) {
                           return mode.param == E2e_Driver::Mode::Socket ? "Socket" : "Pty";
                         });

// An OUT file that an earlier release wrote with the command cut at 80 characters: LORD runs it
// at the sleeper's logon, and the module, pointed at a LORD directory that does not exist, fails
// to start. The host's log shows it in the exit code as well as on standard error.
TEST(Inn_Wake_Up, A_Cut_Wake_Up_Command_Fails_To_Start_With_A_Non_Zero_Exit) {
  E2e_Game game(Long_Lord_Directory());
  const std::string whole = game.program + " /N* /G" + game.lord_dir + " \\WAKEUP";
  const std::string cut = whole.substr(0, 80);
  Replace_File(game.lord_dir + "OUT.0", "is sleeping at `#\"Murkhollow\".\r\n" + cut + "\r\n");

  E2e_Driver morning(E2e_Driver::Mode::Pty);
  game.Run(morning, cut, 0, Day_Two, "7");
  EXPECT_EQ(morning.Wait_Exit(), 2);
  const std::string seen = Plain_Text(morning.Received());
  EXPECT_TRUE(Has(seen, "ERROR: Error1 opening " + cut.substr(cut.find("/G") + 2) + "/INFO.1"))
      << seen;
}

}  // namespace
}  // namespace murk::test
