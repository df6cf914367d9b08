/*
 * Checks the two ways a player can be saved after coming to grief in the Lair: the fairy, and
 * Conan's healing. Each works once a day, which the module record remembers from one visit to the
 * next, while Killed_In_Lair in the lair state tells whether there is a death to undo. The tests
 * compare the player's record, that flag, the INFO.1 file and the exact news text.
 */
#include "lair/rescue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "lair/lair_state.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// The fairy is read from the fourth line of INFO.1. A file with fewer lines counts as having no
// fairy, so a false result does not prove that the line says NO.
bool Info_Says_Fairy(const test::Visit_Fixture& visit) {
  std::vector<std::string> lines = visit.Lord_Lines("INFO.1");
  return lines.size() > 3 && lines[3] == "FAIRY YES";
}

TEST(Fairy_At_Death, Without_A_Fairy_Nothing_Happens) {
  Lair_Visit v({.players = Tess("Hit_Points = 0\nDead = 5\n")});
  Lair(v.session).Killed_In_Lair = true;
  Fairy_At_Death(v.session);
  EXPECT_EQ(v.Transcript(), "");
  EXPECT_EQ(v.Lord().Dead(), 5);
  EXPECT_TRUE(Lair(v.session).Killed_In_Lair);
}

// The first death uses up the fairy and sets Fairy_Rescued; the second starts a new visit with
// that field already set, so the new fairy is lost as well but saves nobody.
TEST(Fairy_At_Death, The_Fairy_Rescues_Once_A_Day_And_Flies_Off_At_The_Second_Death) {
  Lair_Visit v({.players = Tess("Hit_Points = 0\nHit_Max = 60\nDead = 5\n")});
  v.session.info.Fairy = true;
  Lair(v.session).Killed_In_Lair = true;
  // A rescue ends the program by throwing, so the healed record, the news and INFO.1 must all be
  // dealt with before the throw.
  EXPECT_THROW(Fairy_At_Death(v.session), Program_End);
  EXPECT_EQ(v.Lord().Dead(), 0);
  EXPECT_EQ(v.Lord().Hit_Points(), 60);
  EXPECT_FALSE(Lair(v.session).Killed_In_Lair);
  EXPECT_TRUE(v.Module().Fairy_Rescued());
  EXPECT_FALSE(Info_Says_Fairy(v));
  EXPECT_TRUE(
      v.News_Has("  `0Tess `%escaped death today over at `#\"Murkhollow`%!\" \r\n"
                 "  `!Luckily, the warrior was rescued from the `@Grim Reaper `!by a "
                 "`0Fairy!! \r\n"
                 "  `%The burglar had been caught trying to rob the `#Lair's `%Vault.\r\n"));
  EXPECT_TRUE(v.Shows("You have been HEALED and restored to Life, Tess."));
  EXPECT_TRUE(v.Shows("you quickly leave the Lair!!"));

  // Later the same day (a new visit, a new fairy from the well): dead again.
  Lair_Visit again({.players = Tess("Hit_Points = 0\nHit_Max = 60\nDead = 5\nSex = 5\n"),
                    .module_fields = "Fairy_Rescued = 1\n",
                    .info = {.fairy = true}});
  Lair(again.session).Killed_In_Lair = true;
  // No throw this time: the call returns with Dead and Killed_In_Lair still set, so the caller can
  // carry on with the death.
  Fairy_At_Death(again.session);
  EXPECT_EQ(again.Lord().Dead(), 5);
  EXPECT_TRUE(Lair(again.session).Killed_In_Lair);
  EXPECT_FALSE(again.session.info.Fairy);
  EXPECT_FALSE(Info_Says_Fairy(again));
  EXPECT_TRUE(again.Shows("\"You did not escape my grasp THIS time, warrior!\""));
  EXPECT_TRUE(
      again.News_Has("  `0Tess `!tried to escape the `@Grim Reaper's `!grasp today `%...`2!\r\n"
                     "  `6She failed!! `!The `@Reaper `!gave her body to the `@Red Dragon!\r\n"
                     "  `%The warrior's corpse was eaten in the `@Dragon's `%lair!\r\n"));
}

// Healing fills Hit_Points up to Hit_Max and reports the difference: 80 - 5 gives 75, and 1,200 -
// 0 gives 1,200. For a player killed in the Lair it also clears Dead and the flag, ends the
// protection coverage and writes different news.
TEST(Conan_Heal, Heals_Once_A_Day_And_Brings_The_Dead_Back) {
  const struct {
    std::string fields;
    bool killed;
    std::string healed_line, news;
  } cases[] = {
      {"Hit_Points = 5\nHit_Max = 80\n", false, "His magic heals 75 Hit-Points!",
       "  `0Tess `%got into big trouble today at `#\"Murkhollow`!\" `0!\r\n"
       "  `!He `%was severely injured, and `#Conan `%healed the warrior's wounds`%! \r\n"},
      {"Hit_Points = 0\nHit_Max = 1200\nDead = 5\n", true, "His magic heals 1,200 Hit-Points!",
       "  `0Tess `%was killed today over at `#Murkhollow`0!\r\n"
       "  `#Conan `%restored `!his `%life, which made the `@Grim Reaper `%very angry.\r\n"
       "  `%He only allows `#Conan `%to resurrect a dead warrior `!once a day`%!!\r\n \r\n"
       "  `%The warrior had been captured trying to rob the `#Lair's `$Vault.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Lair_Visit v({.players = Tess(c.fields)});
    Lair(v.session).Killed_In_Lair = c.killed;
    Conan_Heal(v.session);
    EXPECT_TRUE(Lair(v.session).Conan_Healed_Now);
    EXPECT_EQ(v.Lord().Hit_Points(), v.Lord().Hit_Max());
    EXPECT_EQ(v.Lord().Dead(), 0);
    EXPECT_FALSE(Lair(v.session).Killed_In_Lair);
    EXPECT_TRUE(v.Module().Conan_Healed());
    EXPECT_TRUE(v.Shows(c.healed_line));
    EXPECT_EQ(v.Shows("coverage limit has been reached, so it is terminated."), c.killed);
    EXPECT_TRUE(v.News_Has(c.news)) << v.Lord_File("LOGNOW.TXT");

    // Once a day: a second call changes nothing.
    Lord_Player hurt = v.session.lord;
    // One hit point is far below the maximum, so a second healing could not go unnoticed.
    hurt.Hit_Points() = 1;
    v.session.lord = hurt;
    // The news file is kept whole, so that even one line added by the second call makes the
    // comparison fail.
    const std::string news = v.Lord_File("LOGNOW.TXT");
    Conan_Heal(v.session);
    // The flag speaks for the latest call only: the refused second call turns it off again, while
    // Conan_Healed stays set for the day.
    EXPECT_FALSE(Lair(v.session).Conan_Healed_Now);
    EXPECT_EQ(v.session.lord.Hit_Points(), 1);
    EXPECT_EQ(v.Lord_File("LOGNOW.TXT"), news);
  }
}

}  // namespace
}  // namespace murk
