/*
 * Checks a night at the Inn from the sale of the room to the morning after. Stay_The_Night takes
 * the rent, or honours a key bought earlier from Lady_Zelda, marks the player asleep, writes the
 * OUT file with the command that LORD is to run, and ends the program by throwing Program_End.
 * Wake_Up undoes the sleeping state and settles hit points, pay and passion. The two share the
 * player's records, the session's sleep flags and the OUT files, from which Scan_Out_Files also
 * learns whether the spouse is asleep. A room is refused before any offer when the wake-up command
 * could not work.
 */
#include "lair/inn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/lord_host.hpp"
#include "lair/stats.hpp"
#include "lair/zelda.hpp"
#include "platform/files.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"
#include "visit/startup.hpp"

namespace murk {
namespace {

using test::Lair_Visit;

constexpr const char* Sleeping_Line = "is sleeping at `#\"Murkhollow\".";
constexpr const char* Visiting_Line = "is visiting at `#\"Murkhollow\".";

// Player 0 is Tess, player 1 Bob; `tess` and `bob` add fields to each. The visit is Tess's.
test::Visit_Setup Inn_Setup(const std::string& tess, std::string keys = "",
                            const std::string& bob = "") {
  // Bob's section header follows Tess's fields directly, so `tess` must end with a line break, or
  // the header would run into her last field.
  return {.players = test::Tess("Weapon_Name = Short Sword\nArmour_Name = Leather\n" + tess) +
                     "[player]\nName = Bob\nReal_Name = Bob Other\n" + bob,
          .keys = std::move(keys)};
}

std::vector<std::string> Out_Lines(const Lair_Visit& v, int player = 0) {
  // Player 0 is Tess, so that OUT.0 is her file and OUT.1 is Bob's.
  return v.Lord_Lines("OUT." + std::to_string(player));
}

// Bob's OUT file is there when the visit starts: sleeping in the Inn, or left from a night
// there, saying that he is up and about.
void Spouse_Out_File(Lair_Visit& v, const char* line) {
  // The file must be there before the scan, which reads it into the session; written later, it
  // would leave Spouse_Asleep and Sleepers_Count as they were.
  Replace_File(v.lord_dir + "OUT.1", std::string(line) + "\r\n" + "x\r\n");
  Scan_Out_Files(v.session);
}
void Spouse_Sleeps_Here(Lair_Visit& v) {
  Spouse_Out_File(v, Sleeping_Line);
}

// Lady Zelda's key first (when asked for), then a night at the Inn.
void Buy_Key_And_Sleep(Lair_Visit& v, bool key) {
  if (key) {
    // B and Y buy the key, and must be queued before Lady_Zelda runs, since she reads them.
    v.Keys("BY");
    Lady_Zelda(v.session);
  }
  // Y accepts the rental fee. A player with a key is not asked about the fee.
  v.Keys("Y");
  // A sold room ends the visit, so the call leaves by the exception. A refused or declined room
  // returns normally, which is why the tests of those call Stay_The_Night without this check.
  EXPECT_THROW(Stay_The_Night(v.session), Program_End);
}

TEST(Inn_Rules, The_Room_By_Level_Past_The_Cap_And_The_Mornings_Pay_And_Passion) {
  const struct {
    // The price is 1,000 a level up to level 12: level 11 pays 11,000, and levels 13 and 15 pay
    // the same 12,000 as level 12.
    int level;
    std::int32_t room;
  } rooms[] = {{0, 0}, {1, 1000}, {5, 5000}, {11, 11000}, {12, 12000}, {13, 12000}, {15, 12000}};
  for (const auto& room : rooms)
    EXPECT_EQ(Room_Price_For(room.level), room.room) << "level " << room.level;
  // Each hit point above the maximum is paid with 70 gold: 50 x 70 = 3,500.
  EXPECT_EQ(Pay_For_Extra_Hit_Points(50), 3500);
  EXPECT_EQ(Pay_For_Extra_Hit_Points(1), 70);
  // The charm needed grows with the level, by 125 a level with true and by 100 with false: 12 x
  // 125 = 1,500 and 12 x 100 = 1,200. The waking cases below show true's 125 at work for a woman.
  EXPECT_EQ(Charm_For_Passion(12, true), 1500);
  EXPECT_EQ(Charm_For_Passion(12, false), 1200);
  EXPECT_EQ(Charm_For_Passion(1, true), 125);
}

TEST(Inn, The_Room_Costs_1000_A_Level_Up_To_12000_And_Half_With_Zeldas_Key) {
  const struct {
    // With the key the money goes to Zelda, at half of Alec's price, and the night itself then
    // costs nothing more: at level 12 the 20,000 gold fall to 14,000, not to 2,000.
    int level;
    bool key;
    std::int32_t price;
  } cases[] = {{1, false, 1000}, {12, false, 12000}, {1, true, 500}, {12, true, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.key ? " with key" : ""));
    Lair_Visit v(Inn_Setup("Level = " + std::to_string(c.level) + "\nGold = 20000\n"));
    Buy_Key_And_Sleep(v, c.key);
    EXPECT_EQ(v.Lord().Gold(), 20000 - c.price);
    // The two lines exclude each other: either Alec asks for the fee, or he sees the key and does
    // not ask.
    EXPECT_EQ(v.Shows("So, will you pay the rental fee?"), !c.key);
    EXPECT_EQ(v.Shows("I can see that you already have the room key"), c.key);
    // Sleep is kept in the module record, in two session flags and in the OUT file, and all of
    // them must agree after the sale.
    EXPECT_TRUE(v.Module().Asleep_In_Inn());
    EXPECT_TRUE(v.session.Sleep_Confirmed);
    EXPECT_TRUE(v.session.Asleep_Per_Out_File);
    const std::vector<std::string> out = Out_Lines(v);
    // Stops here when a line is missing, since the checks below index both.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], Sleeping_Line);
    // The second line is the command that starts the module again and wakes the player up.
    EXPECT_EQ(out[1], Wake_Up_Command(v.session));
    EXPECT_TRUE(v.Shows("you lay your Short Sword on a nearby chair."));
  }
}

TEST(Inn, Declining_Or_Lacking_The_Gold_Leaves_Everything_As_It_Was) {
  const struct {
    // Level 12 costs 12,000. The first player could pay but says no, and the second says yes with
    // one gold piece too few, which tests the exact limit.
    std::string gold, keys, line;
  } cases[] = {
      {"50000", "N", "Okay, your choice, but the protection is unbeatable!"},
      {"11999", "Y", "\"I said 12,000 in Gold!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Lair_Visit v(Inn_Setup("Level = 12\nGold = " + c.gold + "\n", c.keys));
    Stay_The_Night(v.session);
    EXPECT_EQ(v.Lord().Gold(), std::stoi(c.gold));
    EXPECT_FALSE(Room(v.session).Has_Room_Key);
    // An OUT file left here would make the player count as a sleeper without having paid.
    EXPECT_FALSE(File_Exists(v.lord_dir + "OUT.0"));
    EXPECT_TRUE(v.Shows(c.line));
  }
}

TEST(Inn, A_Spouse_Asleep_Here_Gets_The_Whole_Rent_Back) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "Zelda's key" : "Alec's room");
    // The marriage is entered on both sides: Tess is married to player 1 and Bob to player 0.
    Lair_Visit v(Inn_Setup("Level = 12\nGold = 20000\nMarried_To = 1\n", "", "Married_To = 0\n"));
    Spouse_Sleeps_Here(v);
    // The refund hangs on this flag, so a scan that missed Bob's file is reported here and not as
    // a wrong amount of gold.
    ASSERT_TRUE(v.session.Spouse_Asleep);
    Buy_Key_And_Sleep(v, key);
    // The refund is what was really paid: Alec's 12,000, or the 6,000 that went to Zelda for the
    // key. Both bring the gold back to 20,000.
    EXPECT_EQ(v.Lord().Gold(), 20000);
    EXPECT_TRUE(v.Shows(std::string("refunding your rent of ") + (key ? "6,000" : "12,000") +
                        " Gold and moving you"));
    // Tess has no Sex field here and counts as a man, so Bob is called the wife.
    EXPECT_TRUE(v.Shows("\"I just remembered that Bob, your wife, "));
    EXPECT_TRUE(v.Shows("over to her room,\" Alec says to you."));
    EXPECT_EQ(v.Module().Spouse_Num(), 1);
    EXPECT_EQ(Out_Lines(v).at(0), Sleeping_Line);
  }
}

TEST(Inn, A_Spouse_Who_Woke_Up_Is_No_Sleeper_Here) {
  Lair_Visit v(Inn_Setup("Level = 12\nGold = 20000\nMarried_To = 1\n", "", "Married_To = 0\n"));
  // Bob's OUT file exists but says that he is visiting. The first line must decide, not the mere
  // presence of the file, or Tess would get a refund for a spouse who is not there.
  Spouse_Out_File(v, Visiting_Line);
  EXPECT_FALSE(v.session.Spouse_Asleep);
  EXPECT_EQ(v.session.Sleepers_Count, 0);
  Stats_Screen(v.session);
  EXPECT_TRUE(v.Shows("Spouse's Inn Status:  Not in Inn"));
  Buy_Key_And_Sleep(v, false);
  // The full 12,000 stay paid: 20,000 - 12,000 = 8,000.
  EXPECT_EQ(v.Lord().Gold(), 8000);
  EXPECT_FALSE(v.Shows("I just remembered"));
}

TEST(Inn, The_Fairy_Goes_Home_And_Heals_The_Sleeper) {
  // With 7 of 30 hit points the fairy has 30 - 7 = 23 to heal, the number the message must give.
  Lair_Visit v(Inn_Setup("Gold = 5000\nHit_Points = 7\nHit_Max = 30\n"));
  v.session.info.Fairy = true;
  Buy_Key_And_Sleep(v, false);
  EXPECT_EQ(v.Lord().Hit_Points(), 30);
  EXPECT_TRUE(v.Shows("You had 23 wounded Hit-Points healed."));
  // The fairy's leaving must reach INFO.1 as well, because the session that knew of her ends with
  // the night.
  EXPECT_NE(v.Lord_File("INFO.1").find("FAIRY NO"), std::string::npos);
}

TEST(Inn, The_Wake_Up_Command_Names_This_Program_And_Directories_As_They_Are) {
  const struct {
    // The command is the program's directory and file name without a leading "./", then the node
    // and LORD directory options and \WAKEUP. The blank in the second LORD directory is kept as it
    // is: building the command refuses nothing, the sale does.
    std::string program_dir, program_file, lord_dir, command;
  } cases[] = {
      {"/bbs/Doors/Murk/", "./murkhol3", "/bbs/LORD/",
       "/bbs/Doors/Murk/murkhol3 /N* /G/bbs/LORD/ \\WAKEUP"},
      {"/opt/murk/", "murkhol3", "/srv/Lord Game/",
       "/opt/murk/murkhol3 /N* /G/srv/Lord Game/ \\WAKEUP"},
  };
  for (const auto& c : cases) {
    test::Visit_Fixture visit;
    visit.session.paths.program_dir = c.program_dir;
    visit.session.paths.program_file = c.program_file;
    visit.session.paths.lord_dir = c.lord_dir;
    EXPECT_EQ(Wake_Up_Command(visit.session), c.command);
  }
}

// 81 characters would not fit on the OUT file's line: LORD would run a cut command at every
// logon of the sleeper, who would never wake up.
TEST(Inn, No_Room_Is_Sold_When_The_Wake_Up_Command_Would_Not_Fit_The_Out_File) {
  // The path has 54 characters, " /N* /G" adds 7, the LORD directory 10 and " \WAKEUP" 8, which
  // makes 79. One more letter in the directory gives 80, the longest that still fits.
  EXPECT_TRUE(Wake_Up_Command_Fits("/home/sysop/bbs/doors/lord-add-ons/murkhollow/murkhol3",
                                   "/srv/lord/"));  // 79 characters
  EXPECT_TRUE(Wake_Up_Command_Fits("/home/sysop/bbs/doors/lord-add-ons/murkhollow/murkhol3",
                                   "/srv/lord1/"));  // 80
  const struct {
    const char* seller;
    const char* keys;
    // Both sellers are tried, since Zelda's key would be money lost as well if the night could not
    // be slept.
    void (*event)(Session&);
  } sellers[] = {{"Alec", "Y", Stay_The_Night}, {"Zelda", "BY", Lady_Zelda}};
  for (const auto& seller : sellers) {
    SCOPED_TRACE(seller.seller);
    Lair_Visit v(Inn_Setup("Gold = 20000\n", seller.keys));
    // A program directory just long enough, beside the real LORD directory.
    const std::size_t rest = std::string("murkhol3 /N* /G \\WAKEUP").size() + v.lord_dir.size();
    // Guards the unsigned subtraction below: with a longer LORD directory it would wrap round to a
    // huge count of letters.
    ASSERT_LT(rest + 2, 81u);
    // The two slashes are the 2 taken off. With a LORD directory of 20 characters `rest` is 23 +
    // 20 = 43, so 36 letters and 2 slashes make up the 81.
    const std::string program_dir = "/" + std::string(81 - rest - 2, 'p') + "/";
    v.session.paths.program_dir = program_dir;
    ASSERT_EQ(Wake_Up_Command(v.session).size(), 81u);
    // Capturing starts after the set-up, so that the log holds what the seller writes, and must be
    // ended by the Get call before the next round starts it again.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(v.Run(seller.event));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(v.Shows("Sorry, no rooms tonight: LORD could not wake you up on this BBS."));
    EXPECT_TRUE(v.Shows("Nothing was charged."));
    // Neither seller's offer may appear: the command is checked before a price is named, so the
    // player is not asked to pay for a room that cannot be had.
    EXPECT_FALSE(v.Shows("Gold Coins, in the Lair's Inn."));
    EXPECT_FALSE(v.Shows("The fee for one night's lodging"));
    EXPECT_EQ(v.Lord().Gold(), 20000);
    EXPECT_FALSE(Room(v.session).Has_Room_Key);
    EXPECT_FALSE(File_Exists(v.lord_dir + "OUT.0"));
    // The log must give whoever runs the BBS the length, the limit and both paths, since
    // shortening one of these is what helps.
    for (const std::string& part :
         {std::string("is 81 characters long"), std::string("holds 80"),
          "program (" + program_dir + "murkhol3)", "LORD directory (" + v.lord_dir + ")"})
      EXPECT_NE(logged.find(part), std::string::npos) << part << " in: " << logged;
  }
}

// LORD splits the command at its blanks and puts the node number in place of '*': a path that
// holds either would never start the module again.
TEST(Inn, No_Room_Is_Sold_When_Lord_Could_Not_Run_The_Wake_Up_Command) {
  const struct {
    // An empty field keeps the fixture's own directory, so that one path at a time is at fault.
    std::string program_dir, lord_dir;
  } cases[] = {{"/bbs/My Doors/", ""}, {"/bbs/doors*/", ""}, {"", "/srv/My Lord/"}};
  for (const auto& c : cases) {
    Lair_Visit v(Inn_Setup("Gold = 20000\n"));
    if (!c.program_dir.empty()) v.session.paths.program_dir = c.program_dir;
    if (!c.lord_dir.empty()) v.session.paths.lord_dir = c.lord_dir;
    SCOPED_TRACE(Wake_Up_Command(v.session));
    // The command must fit here, so that the refusal can come from the blank or the '*' alone and
    // not from the length.
    ASSERT_TRUE(
        Wake_Up_Command_Fits(v.session.paths.program_dir + "murkhol3", v.session.paths.lord_dir));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(v.Run(Stay_The_Night));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(v.Shows("Sorry, no rooms tonight: LORD could not wake you up on this BBS."));
    EXPECT_EQ(v.Lord().Gold(), 20000);
    EXPECT_FALSE(File_Exists(v.lord_dir + "OUT.0"));
    // The command has blanks and a '*' of its own, in "/N*", so the rule can concern only the
    // paths put into it.
    EXPECT_NE(logged.find("holds a blank or a '*'"), std::string::npos) << logged;
  }
}

struct Wake_Case {
  std::string name;
  std::string fields;  // Tess's LORD fields (a fresh player has 200 gold and 20 of 20 hit points)
  // 1 is the first visit of the day, on which the passion is possible; 2 makes it a repeat visit.
  int visits_today;
  const char* spouse_out_line;  // Bob's OUT file, or none
  // 50 points over the maximum bring 50 x 70 = 3,500, which makes 3,700 with the fresh player's
  // 200. At 2,000,000,000 gold nothing is added, yet the hit points still come down to the
  // maximum.
  std::int32_t gold_after, gold_today;
  // The passion raises the maximum by 25 and leaves the hit points alone: a player with 20 of 20
  // ends with 20 of 45.
  std::int16_t hit_points_after, hit_max_after;
  bool laid;
  std::vector<std::string> lines;  // seen
  std::vector<std::string> not_lines = {};
};

TEST(Inn, Waking_Up) {
  // Passion needs three things together: the first visit of the day, enough charm, and no spouse
  // asleep in the Inn. The cases take them away one at a time, and a woman with 124 charm stands
  // one short of the 125 she needs.
  const Wake_Case cases[] = {
      {"temporary hit points are paid for",
       "Hit_Points = 150\nHit_Max = 100\n",
       2,
       nullptr,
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
       nullptr,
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
       nullptr,
       200,
       0,
       100,
       100,
       false,
       {"Your injuries are all healed!  60 Hit-points were healed."}},
      {"first visit with charm: the lay",
       "Charm = 100\n",
       1,
       nullptr,
       200,
       0,
       20,
       45,
       true,
       {"You get LAID by that sexy hot tamale.", "engage in some really steamy passion with her."}},
      {"she needs more charm",
       "Sex = 5\nCharm = 124\n",
       1,
       nullptr,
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
       nullptr,
       200,
       0,
       20,
       45,
       true,
       {"Feeling extremely turned on by Alec,", "passion with him."}},
      {"repeat visit: no lay",
       "Charm = 100\n",
       2,
       nullptr,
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
       Sleeping_Line,
       200,
       0,
       20,
       20,
       false,
       {"You pause long enough to kiss your spouse, Bob, on",
        "being careful not to disturb your wife's sleep."},
       {"You get LAID"}},
      {"spouse up and about: no kiss, the lay",
       "Charm = 100\nMarried_To = 1\n",
       1,
       Visiting_Line,
       200,
       0,
       20,
       45,
       true,
       {"You get LAID by that sexy hot tamale."},
       {"kiss your spouse"}},
  };
  for (const Wake_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lair_Visit v(Inn_Setup(c.fields, "", "Married_To = 0\n"));
    Player_Record asleep = v.session.player;
    asleep.set_Asleep_In_Inn(true);
    asleep.Visits_Today() = static_cast<std::uint8_t>(c.visits_today);
    // The same record goes into the session, its copy of what is on disk and the stored records,
    // so that any difference afterwards comes from Wake_Up.
    v.session.player = asleep;
    v.session.player_on_disk = asleep;
    v.Put_Module_Records({asleep});
    Replace_File(v.lord_dir + "OUT.0", std::string(Sleeping_Line) + "\r\nx\r\n");
    v.session.Repeat_Visit = c.visits_today >= 2;
    v.session.Asleep_Per_Out_File = true;
    v.session.Sleep_Confirmed = true;
    // Tess's own OUT file is written before this, so the scan inside meets both files as they
    // would stand on that morning.
    if (c.spouse_out_line) Spouse_Out_File(v, c.spouse_out_line);

    Wake_Up(v.session);
    const Lord_Player lord = v.Lord();
    const Player_Record record = v.Module();
    EXPECT_EQ(lord.Gold(), c.gold_after);
    EXPECT_EQ(record.Gold_Today(), c.gold_today);
    EXPECT_EQ(lord.Hit_Points(), c.hit_points_after);
    EXPECT_EQ(lord.Hit_Max(), c.hit_max_after);
    EXPECT_EQ(lord.Lays(), c.laid ? 1 : 0);
    EXPECT_EQ(record.Lays_Today(), c.laid ? 1 : 0);
    EXPECT_EQ(record.Max_Hp_Today(), c.laid ? 25 : 0);
    EXPECT_FALSE(record.Asleep_In_Inn());
    EXPECT_FALSE(v.session.Asleep_Per_Out_File);
    EXPECT_FALSE(v.session.Sleep_Confirmed);
    // Waking up does not count as one more visit; the number stays as it was set.
    EXPECT_EQ(record.Visits_Today(), c.visits_today);
    EXPECT_TRUE(
        v.Shows("You have made " + std::to_string(c.visits_today) + " Visits so far today."));
    // One line must be left, with the command gone: otherwise LORD would still find something to
    // run for a player who is already up.
    EXPECT_EQ(Out_Lines(v), std::vector<std::string>{Visiting_Line});
    for (const std::string& line : c.lines)
      EXPECT_TRUE(v.Shows(line)) << line;
    for (const std::string& line : c.not_lines)
      EXPECT_FALSE(v.Shows(line)) << line;
  }
}

TEST(Inn, Wake_Up_Screen) {
  Lair_Visit v(Inn_Setup("Gold = 200\nHit_Points = 150\nHit_Max = 100\n"));
  // Noting must be switched on before Wake_Up runs, or there would be no screen kept for the first
  // wait.
  v.Note_Waits();
  v.session.Repeat_Visit = false;
  Wake_Up(v.session);
  // Without a wait there is no screen 0 to fetch, so the test stops here.
  ASSERT_GT(v.Waits(), 0u);
  test::Expect_Screen_Matches_Golden(*v.Screen_At_Wait(0), "inn_wake_up_paid");
}

TEST(Inn, Every_Way_Through_Shows_Its_Screens) {
  using test::With_Fairy;
  const auto key_bought = [](Session& session) {
    // The price goes with the key, as a refund to a player with a sleeping spouse gives back what
    // the key cost. 500 is half of the 1,000 for level 1.
    Room(session).Has_Room_Key = true;
    Room(session).Room_Key_Price = 500;
  };
  // Bob, player 1, is Tess's husband; asleep in the Inn, as the start-up finds from his OUT file.
  const std::string married =
      "Married_To = 1\n[player]\nName = Bob\nReal_Name = Bob Other\nMarried_To = 0\n";
  // Sets the flag directly, with no OUT file or scan: the screens depend on what the session
  // knows.
  const auto spouse_asleep = [](Session& session) { session.Spouse_Asleep = true; };
  // Woken up: the record says asleep, as the record lookup leaves it.
  const auto asleep = [](Session& session) {
    session.player.set_Asleep_In_Inn(true);
    // Worked out from the record's own count, so that a path gets a repeat visit by setting
    // Visits_Today = 2 in its fields.
    session.Repeat_Visit = session.player.Visits_Today() >= 2;
    session.Asleep_Per_Out_File = true;
    session.Sleep_Confirmed = true;
  };
  const auto asleep_beside_spouse = [](Session& session) {
    session.Spouse_Asleep = true;
    session.player.set_Asleep_In_Inn(true);
    session.Asleep_Per_Out_File = true;
    session.Sleep_Confirmed = true;
  };
  const std::string dressed = "Weapon_Name = Short Sword\nArmour_Name = Leather\n";
  // `married` closes Tess's fields and opens Bob's section, so it must come last when strings are
  // joined; a field put after it would be Bob's. The path with the key gives no gold, because the
  // fresh player's 200 would not pay the 1,000 but the key needs no payment. The passion and
  // repeat-visit paths both have 100 charm and differ in Visits_Today alone.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"inn_declined", Stay_The_Night, "", "", "N"},
      {"inn_too_dear", Stay_The_Night, "Gold = 0\n", "", "Y"},
      {"inn_slept", Stay_The_Night, dressed + "Gold = 5000\n", "", "Y"},
      {"inn_slept_with_the_key", Stay_The_Night, dressed, "", "", 1, nullptr, key_bought},
      {"inn_slept_fairy_heals", Stay_The_Night, dressed + "Gold = 5000\nHit_Points = 10\n", "", "Y",
       1, With_Fairy},
      {"inn_slept_fairy_leaves", Stay_The_Night, dressed + "Gold = 5000\n", "", "Y", 1, With_Fairy},
      {"inn_slept_beside_the_spouse", Stay_The_Night, dressed + "Gold = 5000\n" + married, "", "Y",
       1, nullptr, spouse_asleep},
      {"wake_up", Wake_Up, dressed, "", "", 1, nullptr, asleep},
      {"wake_up_paid_for_extra_hit_points", Wake_Up,
       dressed + "Gold = 200\nHit_Points = 150\nHit_Max = 100\n", "", "", 1, nullptr, asleep},
      {"wake_up_healed", Wake_Up, dressed + "Hit_Points = 10\nHit_Max = 100\n", "", "", 1, nullptr,
       asleep},
      {"wake_up_passion", Wake_Up, dressed + "Charm = 100\n", "", "", 1, nullptr, asleep},
      {"wake_up_passion_woman", Wake_Up, dressed + "Sex = 5\nCharm = 125\n", "", "", 1, nullptr,
       asleep},
      {"wake_up_kiss_the_spouse", Wake_Up, dressed + "Charm = 100\n" + married, "", "", 1, nullptr,
       asleep_beside_spouse},
      {"wake_up_repeat_visit", Wake_Up, dressed + "Charm = 100\n", "Visits_Today = 2\n", "", 1,
       nullptr, asleep},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
