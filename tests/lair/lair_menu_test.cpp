#include "lair/lair_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lair/lair_state.hpp"
#include "platform/files.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// The author's sysop name (the default of MURK_AUTHOR_NAME), which unlocks the vault codes.
void Author_Runs_The_Bbs(Igm_Config& config) {
  config.Sysop_Name = "Xohqm Xmozqdeq";
}

TEST(Lair_Menu, Every_Option_Waits_Before_Its_Action_As_The_Menu_Says) {
  // What each option pauses before the first key it asks for: the echo's 1.5 s, then 1.5 s more
  // for the options that wait; the records are set so that the first key comes early.
  const struct {
    const char* key;
    const char* module_fields;
    // Pause time between the menu's wait for this key and the next wait for one, wherever that
    // comes.
    int paused_ms;
    const char* seen;
  } cases[] = {
      {"A", "Conan_Paid = 1\n", 3000, "you already bought protection from me today."},
      {"C", "Corridor_Used = 1\n", 3000, "Don't you listen?"},
      {"G", "Garden_Used = 1\n", 3000, "Lost In The Tunnel"},
      {"H", "Hall_Used = 1\n", 3000, "Whoa! Scary!"},
      {"S", "", 3000, "So, will you pay the rental fee?"},
      {"T", "", 1500, "Talking With The Locals..."},
      {"U", "", 1500, "ATM Service."},
      {"V", "", 3000, "Tess's Stats"},
      {"Z", "", 3000, "Lady Zelda The Wise..."},
      {"4", "", 3000, "Murkhollow - Armoury"},
      {"5", "", 3000, "Murkhollow - Weapons Shoppe"},
      {"3", "", 1500, "Conan will buy Kids for 25 Gems per Child."},
      {"1", "", 3000, "The Vault!"},
      {"W", "", 3500, "The Wishing Well"},  // the well pauses 2 s of its own first
      {"R", "", 3000, "Alec gives you some warnings."},
      {"2", "", 1500, "Checking your LORD Stats for invalid values."},
      {"L", "", 3000, "Leaving the Hideout ..."},
      {"Q", "", 3000, "Leaving the Hideout ..."},
      {"X", "", 3500, "So you want to leave this wondrous Lair"},  // 2 s before the exit
      {"?", "", 1500, "Lair Menu: (? for menu."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Lair_Visit v(
        {.players = Tess(), .module_fields = c.module_fields, .delay_scale = 1, .keys = c.key});
    std::vector<long long> paused_at_wait;
    // Notes the running total of pauses at each wait for a key, so it must be in place before the
    // run. The first entry belongs to the menu prompt and the second to what the option leads to;
    // their difference leaves out the pauses before the menu.
    v.Script().On_Wait([&] { paused_at_wait.push_back(v.Script().Paused_Ms()); });
    v.Run(Lair_Menu);
    // Both entries must exist before they are read below, so a run with fewer waits stops the test
    // here.
    ASSERT_GE(paused_at_wait.size(), 2u) << v.Transcript();
    EXPECT_EQ(paused_at_wait[1] - paused_at_wait[0], c.paused_ms);
    // The menu line is up once before `?` is pressed, so only a second showing proves that it was
    // drawn again.
    EXPECT_GE(v.Count(c.seen), c.key == std::string("?") ? 2 : 1) << v.Transcript();
  }
}

TEST(Lair_Menu, The_Menus_Own_Refusals) {
  const struct {
    const char* what;
    const char* module_fields;
    bool robbed_earlier, corridor_earlier, garden_earlier;
    int wishes_per_day;
    const char* key;
    std::vector<const char*> seen;
    const char* not_seen;
  } cases[] = {
      {"the corridor done earlier in this visit",
       "",
       false,
       true,
       false,
       3,
       "C",
       {"The guard told you that the Corridor of Destiny is off"},
       "Corridor Of Destiny"},
      {"the gardens done earlier in this visit",
       "",
       false,
       false,
       true,
       3,
       "G",
       {"You get lost in the tunnel and have to turn back."},
       "Gardens Of Lust"},
      {"a vault robbed in an earlier visit today",
       "Vault_Robbed = 1\nVault_Visits = 1\n",
       true,
       false,
       false,
       3,
       "1",
       {"WHOA THERE!!  VAULT ACCESS DENIED!!", "Your Wisdom DROPS by 25 Experience Points!!!"},
       "The Vault!"},
      // The denial needs the robbery to be an earlier visit's.
      {"a vault marked robbed but not by an earlier visit",
       "Vault_Robbed = 1\nVault_Visits = 1\n",
       false,
       false,
       false,
       3,
       "1",
       {"The Vault!"},
       "VAULT ACCESS DENIED"},
      {"the day's two tries at the vault used",
       "Vault_Visits = 2\n",
       false,
       false,
       false,
       3,
       "1",
       {"\"You have already visited the Vault 2 times today.",
        "No more visits are allowed today.  Try again tomorrow."},
       "The Vault!"},
      {"a well that takes no wishes",
       "",
       false,
       false,
       false,
       0,
       "W",
       {"The Wishing Well is now closed!", "You are only allowed 0 Wishes per Day!",
        "You have made 0 Wishes so far today."},
       "You wish for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lair_Visit v({.players = Tess("Experience = 1000\n"),
                  .module_fields = c.module_fields,
                  .wishes_per_day = c.wishes_per_day,
                  .keys = c.key});
    Lair(v.session).Vault_Robbed_Earlier = c.robbed_earlier;
    Lair(v.session).Corridor_Done_Earlier = c.corridor_earlier;
    Lair(v.session).Garden_Done_Earlier = c.garden_earlier;
    EXPECT_TRUE(v.Run(Lair_Menu));
    for (const char* line : c.seen)
      EXPECT_TRUE(v.Shows(line)) << line << "\n" << v.Transcript();
    EXPECT_FALSE(v.Shows(c.not_seen)) << v.Transcript();
  }
}

// The keys of the options a BBS offers: those the prompt lists, or all those the menu takes.
std::string Keys_Offered(bool test_bbs, bool listed_only) {
  std::string keys;
  for (const Lair_Option& option : Lair_Menu_Options()) {
    if (option.offer == Lair_Option::Offer::Test_Bbs && !test_bbs) continue;
    if (option.offer == Lair_Option::Offer::Unlisted && listed_only) continue;
    keys += option.keys;
  }
  return keys;
}

std::string Sorted(std::string keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(Lair_Menu, The_Keys_It_Lists_And_The_Keys_It_Takes) {
  const struct {
    const char* what;
    bool test_bbs, author;
    bool codes_line, codes_shown, denied;
  } cases[] = {
      {"an ordinary BBS", false, false, false, false, false},
      {"the author's own BBS, not a test BBS", false, true, true, false, false},
      {"a test BBS", true, false, false, false, true},
      {"a test BBS of the author", true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lair_Visit v({.players = Tess(),
                  .adjust_config = c.author ? Author_Runs_The_Bbs : nullptr,
                  .keys = "*X"});
    v.session.Test_Bbs = c.test_bbs;
    EXPECT_TRUE(v.Run(Lair_Menu));
    // The prompt lists every offered option's keys once (in an order of its own, which the
    // goldens hold), and not the unlisted ones.
    const std::string prompt = "Lair Menu: (? for menu. [Options: ";
    const std::size_t at = v.Transcript().find(prompt);
    ASSERT_NE(at, std::string::npos) << v.Transcript();
    const std::size_t listed_at = at + prompt.size();
    const std::string listed =
        v.Transcript().substr(listed_at, v.Transcript().find(']', listed_at) - listed_at);
    EXPECT_EQ(Sorted(listed), Sorted(Keys_Offered(c.test_bbs, true))) << listed;
    EXPECT_EQ(v.Shows("(*) View Vault Codes -- For Xohqm Xmozqdeq's use only."), c.codes_line);
    EXPECT_EQ(v.Shows("Vault codes: 07 42 00"), c.codes_shown);
    EXPECT_EQ(v.Shows("Access to * Menu option is denied. Try something else."), c.denied);
    // X is taken although the prompt does not list it.
    EXPECT_TRUE(v.Shows("So you want to leave this wondrous Lair")) << v.Transcript();
  }
}

TEST(Lair_Menu, Every_Reading_Of_The_Notices_Brings_The_Forest_Fight_Gift) {
  // Each R opens the notices and each N turns down the rent information. Level 12 earns 18 fights
  // a reading, with no limit of one gift a day: 10 becomes 28, then 46, and the day's counter
  // reaches 36.
  Lair_Visit v({.players = Tess("Level = 12\nForest_Fights = 10\n"), .keys = "RNRN"});
  EXPECT_TRUE(v.Run(Lair_Menu));
  EXPECT_EQ(v.Count("You have a vague feeling that you did something right."), 2);
  EXPECT_EQ(v.Lord().Forest_Fights(), 10 + 18 + 18);
  EXPECT_EQ(v.Module().Forest_Fights_Today(), 36);
}

TEST(Lair_Menu, Every_Way_Through_Its_Own_Options_Shows_Its_Screens) {
  const auto author = [](test::Visit_Setup& setup) { setup.adjust_config = Author_Runs_The_Bbs; };
  const auto test_bbs = [](Session& session) { session.Test_Bbs = true; };
  // MURKPLAY.DAT lost during the visit, its backup left: the next save restores it.
  const auto database_lost = [](Session& session) {
    Replace_File(session.paths.Backup_Db(), Read_File(session.paths.Player_Db()));
    std::filesystem::remove(session.paths.Player_Db());
  };
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"lair_menu_shown_again", Lair_Menu, "", "", "?"},
      {"lair_menu_repair", Lair_Menu, "Gold = -5\nCharm = 32500\n", "", "2"},
      {"lair_menu_left", Lair_Menu, "", "", "Q"},
      {"lair_menu_left_woman", Lair_Menu, "Sex = 5\n", "", "L"},
      {"lair_menu_fast_exit", Lair_Menu, "", "", "X"},
      {"lair_menu_vault_codes", Lair_Menu, "", "", "*", 1, author, test_bbs},
      {"lair_menu_vault_codes_denied", Lair_Menu, "", "", "*", 1, nullptr, test_bbs},
      {"lair_menu_database_restored_from_its_backup", Lair_Menu, "", "", "RN", 1, nullptr,
       database_lost},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

// Every way to die in the Lair brings, one time in four, the news that the Red Dragon was seen
// eating the corpse: written once, after the farewell's wait, or when the caller hangs up in it.
TEST(Leave_Lair, The_Red_Dragon_News_Of_Every_Way_To_Die_Survives_A_Hang_Up_In_The_Farewell) {
  const char* const news = "  `!Witnesses saw the `@Red Dragon `!eating `0Tess's corpse\r\n";
  const struct {
    const char* way;
    const char* keys;
    std::uint64_t seen, unseen;  // seeds whose Red Dragon draw is a 3, and is not
    bool fairy_flies_off;        // a fairy that rescued the player earlier today
  } ways[] = {
      // The vault's seeds bust the robbery first (draws of 6 and 2).
      {"beaten to death in the vault", "1T7\r42\r0\r", 1, 5, false},
      {"beaten to death in the vault, the fairy flying off", "1T7\r42\r0\r", 1, 5, true},
      {"executed in the Hall of Illusions", "HKVY", 7, 1, false},
      {"executed in the Hall of Illusions, the fairy flying off", "HKVY", 7, 1, true},
  };
  for (const auto& way : ways) {
    for (const bool seen : {true, false}) {
      for (const bool hang_up : {false, true}) {
        SCOPED_TRACE(std::string(way.way) + (seen ? ", seen" : ", not seen") +
                     (hang_up ? ", hung up in the farewell" : ""));
        auto visit = [&](int hang_up_in_pause) {
          test::Visit_Setup setup{
              .players = Tess("Hit_Points = 50\nHit_Max = 100\nGold = 101\nGems = 11\n"),
              .module_fields = way.fairy_flies_off ? "Fairy_Rescued = 1\n" : "",
              .delay_scale = 1,
              .seed = seen ? way.seen : way.unseen,
              .keys = way.keys};
          setup.info.fairy = way.fairy_flies_off;
          auto v = std::make_unique<Lair_Visit>(std::move(setup));
          v->Script().Hang_Up_In_Pause(hang_up_in_pause);
          EXPECT_TRUE(v->Run(Lair_Menu));
          return v;
        };
        std::unique_ptr<Lair_Visit> v = visit(0);
        if (hang_up) {
          // The farewell's wait is the first pause once its lines are out.
          const std::size_t farewell = v->Output().find("You are an unlucky warrior!");
          ASSERT_NE(farewell, std::string::npos) << v->Transcript();
          const std::vector<std::size_t>& pauses = v->Script().Output_At_Pauses();
          const auto wait = std::find_if(pauses.begin(), pauses.end(),
                                         [&](std::size_t at) { return at > farewell; });
          ASSERT_NE(wait, pauses.end());
          v = visit(static_cast<int>(wait - pauses.begin()) + 1);
          EXPECT_TRUE(v->Shows("Perhaps your luck will be better tomorrow, Tess."));
          EXPECT_FALSE(v->Shows("Checking your LORD stats")) << "the caller hung up later";
        }
        EXPECT_EQ(v->Lord().Dead(), Lord_Yes);
        const std::string written = v->News();
        std::size_t times = 0;
        for (std::size_t at = written.find(news); at != std::string::npos;
             at = written.find(news, at + 1))
          ++times;
        EXPECT_EQ(times, seen ? 1u : 0u) << written;
      }
    }
  }
}

TEST(Leave_Lair_Rules, The_Red_Dragon_Is_Seen_On_A_3_Of_1_To_4) {
  const struct {
    int draw;
    bool seen;
  } draws[] = {{1, false}, {2, false}, {3, true}, {4, false}};
  ASSERT_EQ(std::size(draws), std::size_t{Red_Dragon_Draws});  // one row for every draw
  for (const auto& row : draws)
    EXPECT_EQ(Red_Dragon_Seen(row.draw), row.seen) << "draw " << row.draw;
}

}  // namespace
}  // namespace murk
