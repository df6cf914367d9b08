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

}  // namespace
}  // namespace murk::test
