#include "lair/inn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/lord_host.hpp"
#include "lair/zelda.hpp"
#include "platform/files.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "support/vterm_screen.hpp"
#include "text/program_end.hpp"
#include "visit/startup.hpp"

namespace murk {
namespace {

using test::Visit_Fixture;

constexpr const char* Sleeping_Line = "is sleeping at `#\"Murkhollow\".";
constexpr const char* Visiting_Line = "is visiting at `#\"Murkhollow\".";

// The fixture's setup with these players and keys.
test::Visit_Setup Setup(std::string players, std::string keys) {
  test::Visit_Setup setup;
  setup.players = std::move(players);
  setup.keys = std::move(keys);
  return setup;
}

// Player 0 is Tess, player 1 Bob; `tess` and `bob` add fields to each. Tess's drop file and
// records are loaded and her module record is in MURKPLAY.DAT.
struct Inn_Visit {
  explicit Inn_Visit(const std::string& tess, std::string keys = "", const std::string& bob = "")
      : visit(Setup("[player]\nName = Tess\nReal_Name = Tess Tester\n"
                    "Weapon_Name = Short Sword\nArmour_Name = Leather\n" +
                        tess + "[player]\nName = Bob\nReal_Name = Bob Other\n" + bob,
                    std::move(keys))) {
    Load_Info(visit.session);
    visit.session.player = visit.Record_For(0);
    visit.Put_Module_Records({visit.session.player});
    visit.session.Is_Female = visit.session.lord.Sex() == Lord_Female;
    Find_Spouse_Name(visit.session);
  }
  Session& session() { return visit.session; }
  Lord_Player lord() const { return visit.Lord_Record(0); }
  Player_Record record() const { return visit.Module_Record(0); }
  std::vector<std::string> Out_Lines(int player = 0) const {
    return visit.Lord_Lines("OUT." + std::to_string(player));
  }
  bool Saw(const std::string& text) const {
    return visit.Transcript().find(text) != std::string::npos;
  }
  // Bob already sleeps in the Inn: his OUT file is there when the visit starts.
  void Spouse_Sleeps_Here() {
    Replace_File(visit.lord_dir + "OUT.1", std::string(Sleeping_Line) + "\r\n" + "x\r\n");
    Scan_Out_Files(visit.session);
  }
  Visit_Fixture visit;
};

// Lady Zelda's key first (when asked for), then a night at the Inn.
void Buy_Key_And_Sleep(Inn_Visit& v, bool key) {
  if (key) {
    v.visit.Keys("BY");
    Lady_Zelda(v.session());
  }
  v.visit.Keys("Y");
  EXPECT_THROW(Stay_The_Night(v.session()), Program_End);
}

TEST(Inn, The_Room_Costs_1000_A_Level_Up_To_12000_And_Half_With_Zeldas_Key) {
  const struct {
    int level;
    bool key;
    std::int32_t price;
  } cases[] = {{1, false, 1000}, {12, false, 12000}, {1, true, 500}, {12, true, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.key ? " with key" : ""));
    Inn_Visit v("Level = " + std::to_string(c.level) + "\nGold = 20000\n");
    Buy_Key_And_Sleep(v, c.key);
    EXPECT_EQ(v.lord().Gold(), 20000 - c.price);
    EXPECT_EQ(v.Saw("So, will you pay the rental fee?"), !c.key);
    EXPECT_EQ(v.Saw("I can see that you already have the room key"), c.key);
    EXPECT_TRUE(v.record().Asleep_In_Inn());
    EXPECT_TRUE(v.session().Sleep_Confirmed);
    EXPECT_TRUE(v.session().Asleep_Per_Out_File);
    const std::vector<std::string> out = v.Out_Lines();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], Sleeping_Line);
    EXPECT_EQ(out[1], Wake_Up_Command(v.session()));
    EXPECT_TRUE(v.Saw("you lay your Short Sword on a nearby chair."));
  }
}

TEST(Inn, Declining_Or_Lacking_The_Gold_Leaves_Everything_As_It_Was) {
  const struct {
    std::string gold, keys, line;
  } cases[] = {
      {"50000", "N", "Okay, your choice, but the protection is unbeatable!"},
      {"11999", "Y", "\"I said 12,000 in Gold!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Inn_Visit v("Level = 12\nGold = " + c.gold + "\n", c.keys);
    Stay_The_Night(v.session());
    EXPECT_EQ(v.lord().Gold(), std::stoi(c.gold));
    EXPECT_FALSE(v.session().Has_Room_Key);
    EXPECT_FALSE(File_Exists(v.visit.lord_dir + "OUT.0"));
    EXPECT_TRUE(v.Saw(c.line));
  }
}

TEST(Inn, A_Spouse_Asleep_Here_Gets_The_Whole_Rent_Back) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "Zelda's key" : "Alec's room");
    Inn_Visit v("Level = 12\nGold = 20000\nMarried_To = 1\n", "", "Married_To = 0\n");
    v.Spouse_Sleeps_Here();
    ASSERT_TRUE(v.session().Spouse_Asleep);
    Buy_Key_And_Sleep(v, key);
    EXPECT_EQ(v.lord().Gold(), 20000);
    EXPECT_TRUE(v.Saw(std::string("refunding your rent of ") + (key ? "6,000" : "12,000") +
                      " Gold and moving you"));
    EXPECT_TRUE(v.Saw("\"I just remembered that Bob, your wife, "));
    EXPECT_TRUE(v.Saw("over to her room,\" Alec says to you."));
    EXPECT_EQ(v.record().Spouse_Num(), 1);
    EXPECT_EQ(v.Out_Lines().at(0), Sleeping_Line);
  }
}

TEST(Inn, The_Fairy_Goes_Home_And_Heals_The_Sleeper) {
  Inn_Visit v("Gold = 5000\nHit_Points = 7\nHit_Max = 30\n");
  v.session().info.Fairy = true;
  Buy_Key_And_Sleep(v, false);
  EXPECT_EQ(v.lord().Hit_Points(), 30);
  EXPECT_TRUE(v.Saw("You had 23 wounded Hit-Points healed."));
  EXPECT_NE(v.visit.Lord_File("INFO.1").find("FAIRY NO"), std::string::npos);
}

TEST(Inn, The_Wake_Up_Command_Names_This_Program_And_Directories_As_They_Are) {
  const struct {
    std::string program_dir, program_file, lord_dir, command;
  } cases[] = {
      {"/bbs/Doors/Murk/", "./murkhol3", "/bbs/LORD/",
       "/bbs/Doors/Murk/murkhol3 /N* /G/bbs/LORD/ \\WAKEUP"},
      {"/opt/murk/", "murkhol3", "/srv/Lord Game/",
       "/opt/murk/murkhol3 /N* /G/srv/Lord Game/ \\WAKEUP"},
      // 81 characters and more are cut at 80, like every OUT file line.
      {"/home/sysop/bbs/doors/lord-add-ons/murkhollow/", "murkhol3", "/home/sysop/bbs/doors/lord/",
       "/home/sysop/bbs/doors/lord-add-ons/murkhollow/murkhol3 /N* /G/home/sysop/bbs/doo"},
  };
  for (const auto& c : cases) {
    Visit_Fixture visit;
    visit.session.paths.program_dir = c.program_dir;
    visit.session.paths.program_file = c.program_file;
    visit.session.paths.lord_dir = c.lord_dir;
    EXPECT_EQ(Wake_Up_Command(visit.session), c.command);
  }
}

struct Wake_Case {
  std::string name;
  std::string fields;  // Tess's LORD fields (a fresh player has 200 gold and 20 of 20 hit points)
  int visits_today;
  bool spouse_asleep;
  std::int32_t gold_after, gold_today;
  std::int16_t hit_points_after, hit_max_after;
  bool laid;
  std::vector<std::string> lines;  // seen
  std::vector<std::string> not_lines = {};
};

TEST(Inn, Waking_Up) {
  const Wake_Case cases[] = {
      {"temporary hit points are paid for",
       "Hit_Points = 150\nHit_Max = 100\n",
       2,
       false,
       3700,
       3500,
       100,
       100,
       false,
       {"here is 3,500 Gold Coins for them,\" Leilani says.", "You currently have 3,700 Gold",
        "\"We healed 50 temporary Hit-Points that you had.\""}},
      {"at the gold cap nothing is paid",
       "Gold = 2000000000\nHit_Points = 150\nHit_Max = 100\n",
       2,
       false,
       2000000000,
       0,
       100,
       100,
       false,
       {},
       {"We recently decided to pay"}},
      {"wounds are healed",
       "Hit_Points = 40\nHit_Max = 100\n",
       2,
       false,
       200,
       0,
       100,
       100,
       false,
       {"Your injuries are all healed!  60 Hit-points were healed."}},
      {"first visit with charm: the lay",
       "Charm = 100\n",
       1,
       false,
       200,
       0,
       20,
       45,
       true,
       {"You get LAID by that sexy hot tamale.", "engage in some really steamy passion with her."}},
      {"she needs more charm",
       "Sex = 5\nCharm = 124\n",
       1,
       false,
       200,
       0,
       20,
       20,
       false,
       {},
       {"You get LAID"}},
      {"she has enough",
       "Sex = 5\nCharm = 125\n",
       1,
       false,
       200,
       0,
       20,
       45,
       true,
       {"Feeling extremely turned on by Alec,", "passion with him."}},
      {"repeat visit: no lay",
       "Charm = 100\n",
       2,
       false,
       200,
       0,
       20,
       20,
       false,
       {"You leave your room in the Inn, and start looking around"},
       {"You get LAID"}},
      {"spouse asleep: a kiss, no lay",
       "Charm = 100\nMarried_To = 1\n",
       1,
       true,
       200,
       0,
       20,
       20,
       false,
       {"You pause long enough to kiss your spouse, Bob, on",
        "being careful not to disturb your wife's sleep."},
       {"You get LAID"}},
  };
  for (const Wake_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inn_Visit v(c.fields, "", "Married_To = 0\n");
    Player_Record asleep = v.session().player;
    asleep.set_Asleep_In_Inn(true);
    asleep.Visits_Today() = static_cast<std::uint8_t>(c.visits_today);
    v.session().player = asleep;
    v.visit.Put_Module_Records({asleep});
    Replace_File(v.visit.lord_dir + "OUT.0", std::string(Sleeping_Line) + "\r\nx\r\n");
    v.session().Repeat_Visit = c.visits_today >= 2;
    v.session().Asleep_Per_Out_File = true;
    v.session().Sleep_Confirmed = true;
    if (c.spouse_asleep) v.Spouse_Sleeps_Here();

    Wake_Up(v.session());
    const Lord_Player lord = v.lord();
    const Player_Record record = v.record();
    EXPECT_EQ(lord.Gold(), c.gold_after);
    EXPECT_EQ(record.Gold_Today(), c.gold_today);
    EXPECT_EQ(lord.Hit_Points(), c.hit_points_after);
    EXPECT_EQ(lord.Hit_Max(), c.hit_max_after);
    EXPECT_EQ(lord.Lays(), c.laid ? 1 : 0);
    EXPECT_EQ(record.Lays_Today(), c.laid ? 1 : 0);
    EXPECT_EQ(record.Max_Hp_Today(), c.laid ? 25 : 0);
    EXPECT_FALSE(record.Asleep_In_Inn());
    EXPECT_FALSE(v.session().Asleep_Per_Out_File);
    EXPECT_FALSE(v.session().Sleep_Confirmed);
    EXPECT_EQ(record.Visits_Today(), c.visits_today);
    EXPECT_TRUE(v.Saw("You have made " + std::to_string(c.visits_today) + " Visits so far today."));
    EXPECT_EQ(v.Out_Lines(), std::vector<std::string>{Visiting_Line});
    for (const std::string& line : c.lines)
      EXPECT_TRUE(v.Saw(line)) << line;
    for (const std::string& line : c.not_lines)
      EXPECT_FALSE(v.Saw(line)) << line;
  }
}

TEST(Inn, Wake_Up_Screen) {
  Inn_Visit v("Gold = 200\nHit_Points = 150\nHit_Max = 100\n");
  std::vector<std::size_t> output_at_wait;
  v.visit.Script().On_Wait([&] { output_at_wait.push_back(v.visit.Output().size()); });
  v.session().Repeat_Visit = false;
  Wake_Up(v.session());
  ASSERT_FALSE(output_at_wait.empty());
  test::Vterm_Screen screen;
  screen.Feed(v.visit.Output().substr(0, output_at_wait.front()));
  test::Expect_Screen_Matches_Golden(screen, "inn_wake_up_paid");
}

}  // namespace
}  // namespace murk
