// A visit played through the scripted door on a stand-in LORD directory, checked by what the
// player sees and by the files left behind.

#include <gtest/gtest.h>

#include "core/daily.hpp"
#include "core/player_database.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"
#include "support/event_paths.hpp"
#include "support/visit_run.hpp"
#include "text/numbers.hpp"
#include "visit/startup.hpp"

namespace murk::test {
namespace {

// The match is byte for byte, case included. An empty part is found in any text, so a check that
// passes one would prove nothing.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Tests use these bytes both to plant MURKTIME.DAT and to compare it after a visit. They therefore
// check which date is stored, while the byte layout itself rests on Maintenance_Date_Bytes.
std::string Time_File(int year, int month, int day) {
  return Maintenance_Date_Bytes(year, month, day);
}

TEST(Start_Rules, The_Amulet_One_Time_In_Four_And_Two_Digit_Vault_Codes) {
  // Found on a 2 of 0 to 3; the stranger is met on every other draw.
  const bool found[] = {false, false, true, false};
  // A wrong size has to stop the test here, because the loop below indexes found with each draw.
  ASSERT_EQ(std::size(found), std::size_t{Amulet_Draws});  // one for every draw
  for (int draw = 0; draw < Amulet_Draws; ++draw)
    EXPECT_EQ(Amulet_Found(draw), found[draw]) << "draw " << draw;
  // The rows sit at the edges of the zero padding: 9 still needs a leading zero, 10 is the first
  // that does not. The last row ties the top draw to "98", so a code of "99" cannot come up.
  const struct {
    int draw;
    const char* code;
  } codes[] = {{0, "00"}, {9, "09"}, {10, "10"}, {Vault_Code_Draws - 1, "98"}};
  for (const auto& row : codes)
    EXPECT_EQ(Vault_Code_Of(row.draw), row.code) << "draw " << row.draw;
}

// The entrance draws after the three vault codes (0 to 98 each) a number of 0 to 3, and finds
// the amulet on a 2: whatever the seed, the visit goes the way that draw says.
TEST(Enter_Lair, Finds_The_Amulet_When_The_Draw_Of_0_To_3_Is_A_2) {
  int amulets = 0;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A second generator with the visit's own seed replays the visit's draws in step. The three
    // draws of 99 have to be taken first, in the same order as at the entrance; one draw more or
    // less there would shift the draw of 4 and make the prediction below wrong.
    Random draws(seed);
    for (int code = 0; code < 3; ++code)
      draws.Draw(99);
    const bool amulet = draws.Draw(4) == 2;
    amulets += amulet;
    // X leaves from the Lair menu; the stranger does not take it, and the caller hangs up.
    Visit_Fixture visit({.seed = seed, .keys = "X"});
    Run_Visit(visit);
    EXPECT_EQ(visit.Shows("the Green Amulet flashes and vanishes."), amulet);
    EXPECT_EQ(visit.Shows("Something Scary Happens!"), !amulet);
  }
  // Both outcomes have to turn up among the sixteen seeds. Without these two checks the loop could
  // pass having tried one way through the forest and not the other.
  EXPECT_GT(amulets, 0);
  EXPECT_LT(amulets, 16);
}

// The keys are A, which answers the stranger's prompt, and L, which returns to LORD from the Lair
// menu. The module directory starts without a database, so the visit has to create the player's
// record, the backup and the date file itself.
TEST(Visit, First_Visit_Meets_The_Stranger_Enters_And_Leaves) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "AL"});
  const Lord_Player before = visit.Lord_Record(0);

  EXPECT_EQ(Run_Visit(visit), 0);

  const std::string seen = visit.Transcript();
  for (const char* line :
       {"You begin the trip to Murkhollow", "Something Scary Happens!",
        "Enter_IGM: ([Options: ARQV1]) ", "To view the IGM Notices, use the Lair Menu command.",
        "Murkhollow - The Lair", "(L,Q) - Return to LORD", "Leaving the Hideout ...",
        "hot, sexy wenches!", "Thanks for using my Murkhollow LORD IGM today.",
        "Returning to Legend of the Red Dragon.", "Thanks for using my Murkhollow LORD IGM."})
    EXPECT_TRUE(Contains(seen, line)) << line;

  const std::vector<Player_Record> records = visit.Module_Records();
  // The size is asserted rather than expected, since the lines below read records[0].
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[0].Lord_Name(), "`%Sir Testalot");
  EXPECT_EQ(records[0].Player_Num(), 0);
  EXPECT_EQ(records[0].Visits_Today(), 1);
  EXPECT_FALSE(records[0].Asleep_In_Inn());
  // The backup has to match the database byte for byte once the visit is over, so it must be taken
  // after the last change to the record.
  EXPECT_EQ(visit.Module_File("MURKBACK.DAT"), visit.Module_File("MURKPLAY.DAT"));
  EXPECT_EQ(visit.Module_File("MURKTIME.DAT"), Time_File(2026, 3, 10));
  EXPECT_FALSE(visit.Module_File("MURKTALK.TXT").empty());

  // The LORD record comes back as it went in, but for On_Now.
  Lord_Player after = visit.Lord_Record(0);
  EXPECT_EQ(after.On_Now(), 1);
  // On_Now is checked first and then set back to its old value, so that the comparison of whole
  // records covers all the other fields in one step. A field the visit changed by accident would
  // show up there.
  after.On_Now() = before.On_Now();
  EXPECT_EQ(after, before);

  const std::vector<std::string> usage = Split_Lines(visit.Module_File("MK-USAGE.TXT"));
  ASSERT_GE(usage.size(), 6u);
  // The line is compared with its padding, so a change to a column's width or to the trailing
  // spaces fails here.
  EXPECT_EQ(usage[5],
            "`%Sir Testalot        0       0       0       0        0        0            ");

  const std::vector<std::string> info = visit.Lord_Lines("INFO.1");
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(info[0], "0");
  EXPECT_EQ(info[4], "60");

  // No lock file is left behind.
  for (const auto& [upper, name] : List_Directory_Upper(visit.module_dir))
    EXPECT_NE(upper.back(), 'X') << name;
  // A lock file is known by the last letter of its name, taken from the upper-cased form so that
  // either case is caught. Any other file whose name ends in X would fail this check too.
  for (const auto& [upper, name] : List_Directory_Upper(visit.lord_dir))
    EXPECT_NE(upper.back(), 'X') << name;
}

// With the amulet there is no prompt on the way in, so the single Q goes straight to the Lair
// menu.
TEST(Visit, The_Amulet_Lets_The_Player_Straight_In) {
  Visit_Fixture visit({.seed = Seed_Amulet, .keys = "Q"});
  Run_Visit(visit);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "As you walk, you find an amulet lying on the forest path."));
  EXPECT_FALSE(Contains(seen, "Something Scary Happens!"));
  EXPECT_TRUE(Contains(seen, "Leaving the Hideout"));
}

TEST(Visit, Running_From_The_Stranger_Takes_The_Short_Way_Out) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "R"});
  Run_Visit(visit);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Come back some day when you are not scared of Alec."));
  EXPECT_TRUE(Contains(seen, "You find your way back into Town."));
  EXPECT_FALSE(Contains(seen, "Murkhollow - The Lair"));
  // The visit counts even though the player turned back before reaching the Lair.
  EXPECT_EQ(visit.Module_Record(0).Visits_Today(), 1);
}

// The sysop's editor renames or deletes the player's record while the player is at the Lair
// menu: the visit keeps the sysop's change and its own on that one record, and starts no second
// record for the player with the day's counts begun anew.
TEST(Visit, Keeps_The_Record_The_Sysop_Renamed_Or_Deleted_During_It) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; one that
    // captured a variable would not convert to it.
    void (*change)(Player_Record&);
  } cases[] = {
      {"renamed", [](Player_Record& record) { record.set_Real_Name("Tess T. Tester"); }},
      {"deleted",
       [](Player_Record& record) {
         // The editor's deletion mark.
         record.set_Real_Name("X");
         record.set_Lord_Name("* DELETED *");
         // Clearing from byte 73 to the end takes the day's counters with it, which is why the
         // deleted case expects 0 visits further down.
         for (std::size_t i = 73; i < Player_Record::Record_Size; ++i)
           record.Bytes()[i] = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit({.seed = Seed_Stranger, .keys = "AL"});
    Player_Record before = visit.Record_For(0);
    before.Visits_Today() = 1;
    before.Wishes_Today() = 2;
    visit.Put_Module_Records({before, visit.Record_For(1)});
    // Today's date keeps the daily rebuild from running. A rebuild would clear the counters and
    // drop the second player's record, and the checks on both would then say nothing about the
    // sysop's change.
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
    bool changed = false;
    Player_Record by_sysop;
    // The hook may run at many waits but acts once: it returns until the Lair menu is on the
    // screen, then sets changed. By that time the visit has already stored its own count, so the
    // sysop's change is made on a record with 2 visits, the 1 planted above plus this one.
    visit.Script().On_Wait([&] {
      if (changed || !Contains(visit.Screen(), "Lair Menu")) return;
      changed = true;
      std::vector<Player_Record> records = visit.Module_Records();
      c.change(records[0]);
      // The gold is set after c.change so that the clearing in the deleted case cannot wipe it
      // out. It marks the record as the sysop's: if the visit wrote its own copy back at the end,
      // the 500 would be lost.
      records[0].Gold_Today() = 500;
      by_sysop = records[0];
      visit.Put_Module_Records(records);
    });
    EXPECT_EQ(Run_Visit(visit), 0);
    // If the menu text was not seen, the sysop's change was not made and the checks below would
    // have nothing to test.
    ASSERT_TRUE(changed);

    const std::vector<Player_Record> after = visit.Module_Records();
    ASSERT_EQ(after.size(), 2u) << "no second record for the player";
    EXPECT_EQ(after[0], by_sysop) << "the visit had nothing more to store";
    EXPECT_EQ(after[0].Gold_Today(), 500);
    // The renamed record keeps 1 + 1 = 2 visits. The deleted one was cleared after the visit had
    // been counted, and it stays at 0 because the visit does not write its count again.
    EXPECT_EQ(after[0].Visits_Today(), std::string(c.what) == "deleted" ? 0 : 2);
    EXPECT_EQ(after[1], visit.Record_For(1));
  }
}

struct Limit_Case {
  int limit;
  int visits_before;  // -1: no database yet
  const char* visit_line;
  int visits_after;
};

class Visits_Limit : public testing::TestWithParam<Limit_Case> {};

// The refusal comes before the forest, so the setup names no keys and the stranger must not
// appear. The visit is still counted: with a limit of 3 and 3 visits made, the notice speaks of
// the fourth and the record ends at 4.
TEST_P(Visits_Limit, Refuses_The_Visit_And_Still_Counts_It) {
  const Limit_Case& c = GetParam();
  Visit_Fixture visit({.visits_per_day = c.limit, .seed = Seed_Stranger});
  // With -1 neither the database nor the date file is planted, so the visit starts from an empty
  // module directory and has to make the record it counts in.
  if (c.visits_before >= 0) {
    Player_Record record = visit.Record_For(0);
    // The count is one byte wide, so visits_before has to lie within 0 to 255; a larger number
    // would be cut down silently by the cast.
    record.Visits_Today() = static_cast<std::uint8_t>(c.visits_before);
    visit.Put_Module_Records({record});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  }
  Run_Visit(visit);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "You get hopelessly lost in the Dark Forest and decide "));
  EXPECT_TRUE(Contains(seen, "This IGM allows " + std::to_string(c.limit) + " Visits per Day."));
  EXPECT_TRUE(Contains(seen, c.visit_line)) << seen;
  EXPECT_FALSE(Contains(seen, "Something Scary Happens!"));
  EXPECT_EQ(visit.Module_Record(0).Visits_Today(), c.visits_after);
}

// The rows cover a count told as a word (Fourth) and counts told as a number (#10). A limit of 0
// refuses even the first visit of the day.
INSTANTIATE_TEST_SUITE_P(
    Cases, Visits_Limit,
    testing::Values(Limit_Case{3, 3, "NOTICE:  This is your Fourth visit to The Lair today.", 4},
                    Limit_Case{0, -1, "NOTICE:  This is visit #1 to The Lair today.", 1},
                    Limit_Case{5, 9, "NOTICE:  This is visit #10 to The Lair today.", 10},
                    // The one-byte count stops at its top instead of starting again at 0.
                    Limit_Case{5, 255, "NOTICE:  This is visit #255 to The Lair today.", 255}));

// The player is asleep in the inn and started by LORD with \WAKEUP.
void Make_Sleeper(Visit_Fixture& visit, const char* wake_up_word = "\\WAKEUP") {
  // This replaces the whole database with one record and adds to the session's arguments. Call it
  // before Run_Visit, and make any further change to the record after it, as asleep_protected
  // does.
  Player_Record record = visit.Record_For(0);
  record.Visits_Today() = 0;
  record.set_Asleep_In_Inn(true);
  visit.Put_Module_Records({record});
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  // The number in the file name is the player's LORD number, here 0, and the text names the place
  // where the player sleeps.
  Replace_File(visit.lord_dir + "OUT.0", "is sleeping at `#\"Murkhollow\".\r\nX\r\n");
  visit.session.arguments.emplace_back(wake_up_word);
}

TEST(Wake_Up, Yes_Returns_To_Lord_Without_Counting_The_Visit) {
  // The wake-up word in each form the module takes, in any case.
  for (const char* word : {"\\WAKEUP", "/WAKEUP", "-wakeup"}) {
    SCOPED_TRACE(word);
    Visit_Fixture visit({.seed = Seed_Stranger, .keys = "Y"});
    Make_Sleeper(visit, word);
    Run_Visit(visit);
    const std::string seen = visit.Transcript();
    EXPECT_TRUE(Contains(seen, "You are currently sleeping in the Lair's Inn, and you"));
    EXPECT_TRUE(Contains(seen, "are about to be awakened by the awesomely sexy Leilani."));
    EXPECT_TRUE(Contains(seen, "Your Visits Today stat has been reset to Zero."));
    EXPECT_FALSE(Contains(seen, "Murkhollow - The Lair"));
    const Player_Record record = visit.Module_Record(0);
    // Make_Sleeper stores 0 visits, so a visit that was counted by mistake would show as 1 here.
    // The sleeping mark is cleared whichever way the player answers.
    EXPECT_EQ(record.Visits_Today(), 0);
    EXPECT_FALSE(record.Asleep_In_Inn());
  }
}

// N keeps the player in the Lair and L leaves from its menu. The seed is one that meets the
// stranger, so his absence shows that the forest was skipped and not that the amulet was found.
TEST(Wake_Up, No_Counts_The_Visit_And_Skips_The_Forest) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "NL"});
  Make_Sleeper(visit);
  Run_Visit(visit);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "allowed Visits per Day limit of 3."));
  EXPECT_TRUE(Contains(seen, "You are already inside the Lair, so you get to skip past "));
  EXPECT_FALSE(Contains(seen, "Something Scary Happens!"));
  EXPECT_TRUE(Contains(seen, "Murkhollow - The Lair"));
  const Player_Record record = visit.Module_Record(0);
  EXPECT_EQ(record.Visits_Today(), 1);
  EXPECT_FALSE(record.Asleep_In_Inn());
}

TEST(Visit, Every_Way_Through_Shows_Its_Screens) {
  // Seed_Stranger meets the stranger twice and then finds the amulet.
  const auto title_screen = [](Visit_Fixture& visit) {
    // The picture is read from the source tree, so redrawing the shipped screen changes what this
    // path shows, and its golden has to change with it.
    Replace_File(visit.module_dir + "MURKHOL3.ANS",
                 Read_File(std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS"));
  };
  // The visits of today so far, with the date of today's rebuild.
  const auto third_visit_done = [](Visit_Fixture& visit) {
    Player_Record record = visit.Record_For(0);
    // Three visits use up the limit of 3, so the next one is refused. The date of today is needed
    // as well, or the rebuild would clear the count and let the player in.
    record.Visits_Today() = 3;
    visit.Put_Module_Records({record});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  // The set-ups come in two kinds. Those taking a Visit_Setup change the settings a fixture is
  // built from; those taking a Visit_Fixture plant files in one that exists. In the table below
  // the first kind stands before the second, with nullptr where it is not needed.
  const auto no_visits = [](Visit_Setup& setup) { setup.visits_per_day = 0; };
  const auto asleep = [](Visit_Fixture& visit) { Make_Sleeper(visit); };
  // Asleep after a first visit under Conan's protection: this is the second.
  const auto asleep_protected = [](Visit_Fixture& visit) {
    // Make_Sleeper has to come first because it writes the record anew with 0 visits. Reading that
    // record back and changing two fields keeps the sleeping mark.
    Make_Sleeper(visit);
    Player_Record record = visit.Module_Record(0);
    record.Visits_Today() = 1;
    record.set_Conan_Paid(true);
    visit.Put_Module_Records({record});
  };
  // Tess is the sysop's own player: the way out offers the stats and the usage reports.
  const auto sysop_player = [](Visit_Setup& setup) {
    setup.adjust_config = [](Igm_Config& config) { config.Sysop_Lord_Name = "Tess"; };
  };
  // The record lookup's notices: a record of today whose name, number and spouse are out of date;
  // a spouse taken since; sleepers in the Inn, the spouse among them; a database that does not
  // hold the player yet, and one with half a record at its end.
  const auto record_out_of_date = [](Visit_Fixture& visit) {
    // The real name is left as it was, so the record can still be recognised as this player's
    // while the other three fields disagree with LORD.
    Player_Record record = visit.Record_For(0);
    record.set_Lord_Name("Old Name");
    record.Player_Num() = 7;
    record.Spouse_Num() = 2;
    visit.Put_Module_Records({record});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  const auto married_since = [](Visit_Fixture& visit) {
    Player_Record record = visit.Record_For(0);
    // The record says unmarried (-1) while the path's LORD fields give Tess spouse 2, so the
    // lookup has a marriage to discover.
    record.Spouse_Num() = -1;
    visit.Put_Module_Records({record});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  const auto sleepers = [](Visit_Fixture& visit) {
    // Players 1 and 2 are both asleep by their OUT files, but the database written below holds
    // records for 0 and 2 alone. Player 1 is thus a sleeper without a record.
    for (const char* out : {"OUT.1", "OUT.2"})
      Replace_File(visit.lord_dir + out, "is sleeping at `#\"Murkhollow\".\r\nX\r\n");
    Player_Record spouse = visit.Record_For(2);
    spouse.Spouse_Num() = 0;
    spouse.set_Asleep_In_Inn(true);
    visit.Put_Module_Records({visit.Record_For(0), spouse});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  const auto someone_else_today = [](Visit_Fixture& visit) {
    visit.Put_Module_Records({visit.Record_For(1)});
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  const auto half_a_record = [](Visit_Fixture& visit) {
    visit.Put_Module_Records({visit.Record_For(1)});
    // The tail is added after the whole records are written, so it lies at the end of the file.
    // Its 50 bytes are fewer than a record takes, which leaves a remainder that cannot be read as
    // one.
    Append_Text(visit.module_dir + "MURKPLAY.DAT", std::string(50, 'x'));
    Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  };
  // The LORD fields continue Tess's own block until the first [player] line opens the next one. In
  // "Married_To = 2" followed by Bob and Vera, Tess is player 0, Bob 1 and Vera 2, so Tess is
  // married to Vera, whose own "Married_To = 0" points back.
  const Visit_Path paths[] = {
      // golden, Tess's LORD fields, keys, seed, set-ups
      {"visit_stranger_answered_then_left", "", "AL", Seed_Stranger},
      {"visit_title_screen", "", "AL", Seed_Stranger, nullptr, title_screen},
      {"visit_stranger_notices_and_stats_then_the_amulet", "", "1NVX", Seed_Stranger},
      {"visit_ran_from_the_stranger", "", "R", Seed_Stranger},
      {"visit_amulet_then_fast_exit", "", "X", Seed_Amulet},
      {"visit_amulet_riding", "Horse = 1\n", "X", Seed_Amulet},
      {"visit_left_as_the_sysops_player_seeing_all", "", "ALYY", Seed_Stranger, sysop_player},
      {"visit_left_as_the_sysops_player_seeing_nothing", "", "ALNN", Seed_Stranger, sysop_player},
      {"visit_refused_a_fourth_time", "", "", Seed_Stranger, nullptr, third_visit_done},
      {"visit_refused_none_allowed", "", "", Seed_Stranger, no_visits},
      {"visit_woken_back_to_lord", "", "Y", Seed_Stranger, nullptr, asleep},
      {"visit_woken_staying", "", "NX", Seed_Stranger, nullptr, asleep},
      {"visit_woken_again_under_protection", "", "X", Seed_Stranger, nullptr, asleep_protected},
      {"visit_woken_woman", "Sex = 5\n", "Y", Seed_Stranger, nullptr, asleep},
      {"visit_record_out_of_date", "", "X", Seed_Amulet, nullptr, record_out_of_date},
      {"visit_married_since",
       "Married_To = 2\n[player]\nName = Bob\nReal_Name = Bob Other\n"
       "[player]\nName = Vera\nReal_Name = Vera Third\nMarried_To = 0\n",
       "X", Seed_Amulet, nullptr, married_since},
      {"visit_sleepers_and_the_spouse_asleep",
       "Married_To = 2\n[player]\nName = Bob\nReal_Name = Bob Other\n"
       "[player]\nName = Vera\nReal_Name = Vera Third\nMarried_To = 0\n",
       "X", Seed_Amulet, nullptr, sleepers},
      {"visit_new_to_todays_database", "[player]\nName = Bob\nReal_Name = Bob Other\n", "X",
       Seed_Amulet, nullptr, someone_else_today},
      {"visit_database_with_half_a_record", "[player]\nName = Bob\nReal_Name = Bob Other\n", "X",
       Seed_Amulet, nullptr, half_a_record},
  };
  test::Expect_Visits_Match_Goldens(paths);
}

// Builds a record from the given names and number alone, without looking at the LORD directory, so
// a test can make it disagree with LORD on purpose. The spouse number -1 stands for unmarried, and
// the number has to fit in one byte.
Player_Record Named(const char* real_name, const char* lord_name, int number) {
  Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  record.Player_Num() = static_cast<std::uint8_t>(number);
  record.Spouse_Num() = -1;
  return record;
}

// Three records go in and two come out: Bob is neither the visiting player nor asleep and is
// dropped, Vera stays because she sleeps in the Inn, and Tess stays because the visit is hers.
TEST(Daily_Rebuild, Keeps_The_Player_And_The_Sleepers_With_Cleared_Counters) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "L"});
  Player_Record other = Named("Bob Other", "Bob the Brave", 1);
  other.Visits_Today() = 2;
  Player_Record sleeper = Named("Vera Third", "Lady Vera", 2);
  sleeper.set_Asleep_In_Inn(true);
  sleeper.Gold_Today() = 500;
  Player_Record mine = visit.Record_For(0);
  mine.Visits_Today() = 3;
  mine.Wishes_Today() = 2;
  mine.set_Garden_Used(true);
  visit.Put_Module_Records({other, sleeper, mine});
  // The stored date is one day before the visit's, which is what sets off the rebuild.
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 9));

  Run_Visit(visit);

  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Executing Save_Player_Data. Running New Day Maintenance."));
  EXPECT_TRUE(Contains(seen, "Skipped record write for:  Bob the Brave"));
  EXPECT_TRUE(Contains(seen, "Lady Vera is sleeping in the Lair's Inn."));
  EXPECT_TRUE(Contains(seen, "(1) 3 records were processed from old database file."));
  EXPECT_TRUE(Contains(seen, "(2) The new database file contains 2 records."));
  EXPECT_FALSE(Contains(seen, "Skipped inclusion of"));

  const std::vector<Player_Record> records = visit.Module_Records();
  // The kept records stay in their old order, so Vera comes before Tess once Bob is gone.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Real_Name(), "Vera Third");
  EXPECT_TRUE(records[0].Asleep_In_Inn());
  // Sleeping saves the record but not its counters: the 500 planted above is back to 0.
  EXPECT_EQ(records[0].Gold_Today(), 0);
  EXPECT_EQ(records[1].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[1].Visits_Today(), 1);  // the first visit of the new day
  EXPECT_EQ(records[1].Wishes_Today(), 0);
  EXPECT_FALSE(records[1].Garden_Used());
  EXPECT_EQ(visit.Module_File("MURKTIME.DAT"), Time_File(2026, 3, 10));
  // The rebuild's temporary file must be gone when the visit ends.
  EXPECT_FALSE(File_Exists(visit.module_dir + "LAIRTEMP.$$$"));
}

// Neither planted record belongs to Tess or to a sleeper, so nothing is carried over and the new
// database starts with a fresh record for her.
TEST(Daily_Rebuild, Skips_A_Deleted_Record_And_Starts_Anew_When_Nobody_Stays) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "L"});
  Player_Record deleted = Named("X", "* DELETED *", 4);
  Player_Record other = Named("Bob Other", "Bob the Brave", 1);
  visit.Put_Module_Records({deleted, other});
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 9));

  Run_Visit(visit);

  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Skipped writing player's record to new database file."));
  EXPECT_TRUE(Contains(seen, "S_P_D:  Creating new player database file for:  Sir Testalot"));
  // The 1 stands for the deleted record and not for Bob: in the test above Bob is dropped too, and
  // this line does not appear there.
  EXPECT_TRUE(Contains(seen, "Skipped inclusion of 1 old database records."));
  EXPECT_TRUE(Contains(seen, "(2) The new database file contains 1 records."));
  const std::vector<Player_Record> records = visit.Module_Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[0].Visits_Today(), 1);
}

struct Date_Case {
  Date_Time stored;
  Date_Time today;
  bool rebuilds;
};

class New_Day : public testing::TestWithParam<Date_Case> {};

TEST_P(New_Day, Rebuilds_Only_On_A_Later_Date) {
  const Date_Case& c = GetParam();
  Visit_Fixture visit({.date = c.today, .seed = Seed_Stranger, .keys = "L"});
  Player_Record mine = visit.Record_For(0);
  visit.Put_Module_Records({mine});
  Replace_File(visit.module_dir + "MURKTIME.DAT",
               Time_File(c.stored.year, c.stored.month, c.stored.day));
  Run_Visit(visit);
  EXPECT_EQ(Contains(visit.Transcript(), "Running New Day Maintenance."), c.rebuilds);
  // The number of visits shows which way was taken. Without a rebuild the planted record's count
  // goes on to 2; with one it is cleared and this visit makes it 1.
  EXPECT_EQ(visit.Module_Record(0).Visits_Today(), c.rebuilds ? 1 : 2);
}

// Comparing day numbers alone would get the first and third rows wrong: 1 January has a smaller
// day and month than 31 December, and 1 March a smaller day than 28 February, yet both are later
// dates.
INSTANTIATE_TEST_SUITE_P(
    Dates, New_Day,
    testing::Values(Date_Case{{2025, 12, 31}, {2026, 1, 1}, true},  // the year test
                    Date_Case{{2026, 3, 10}, {2026, 3, 9}, false},  // the clock went back
                    Date_Case{{2026, 2, 28}, {2026, 3, 1}, true},   // the month test
                    Date_Case{{2026, 3, 10}, {2026, 3, 10}, false}));

struct Short_Date_Case {
  const char* name;
  Date_Time database_changed;  // the visit's day is 10 March 2026
  bool rebuilds;
  const char* told;
};

class Short_Date_File : public testing::TestWithParam<Short_Date_Case> {};

// A MURKTIME.DAT too short to hold a date: the day of the last rebuild is unknown, and the
// database's own date of change decides.
TEST_P(Short_Date_File, Is_Reported_And_The_Databases_Date_Decides_The_Rebuild) {
  const Short_Date_Case& c = GetParam();
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "L"});
  Player_Record mine = visit.Record_For(0);
  mine.Visits_Today() = 1;
  // Bob's record is there to show whether the rebuild ran, since a rebuild drops him and leaves
  // one record instead of two. Tess is put last so that records.back() finds her in both cases.
  visit.Put_Module_Records({Named("Bob Other", "Bob the Brave", 1), mine});
  // The date of change has to be set after the records are written, because writing the file gives
  // it a new one.
  Set_Changed_At(visit.module_dir + "MURKPLAY.DAT", c.database_changed);
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 9).substr(0, 3));

  // Capturing has to begin before the visit and be ended right after it, so that the log text is
  // complete and later output goes to stderr again.
  testing::internal::CaptureStderr();
  Run_Visit(visit);
  const std::string logged = testing::internal::GetCapturedStderr();

  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "NOTICE:  MURKTIME.DAT holds 3 bytes, too few for a date.")) << seen;
  EXPECT_TRUE(Contains(seen, c.told)) << seen;
  EXPECT_EQ(Contains(seen, "Running New Day Maintenance."), c.rebuilds);
  for (const std::string& part :
       {visit.module_dir + "MURKTIME.DAT holds 3 bytes, too few for a date",
        std::string(c.rebuilds ? "so the rebuild runs now" : "today's rebuild is taken as done"),
        std::string("written anew with today's date (2026-03-10)")})
    EXPECT_TRUE(Contains(logged, part)) << part << " in: " << logged;
  const std::vector<Player_Record> records = visit.Module_Records();
  ASSERT_EQ(records.size(), c.rebuilds ? 1u : 2u);
  EXPECT_EQ(records.back().Real_Name(), "Tess Tester");
  EXPECT_EQ(records.back().Visits_Today(), c.rebuilds ? 1 : 2);
  // The short file is replaced with a whole date in both cases, even when no rebuild runs, so the
  // next visit can go by the file again.
  EXPECT_EQ(visit.Module_File("MURKTIME.DAT"), Time_File(2026, 3, 10));
}

// The two times lie two minutes apart, one on each side of midnight. The calendar date decides and
// not the hours gone by: a change at 23:59 the day before is enough for a rebuild.
INSTANTIATE_TEST_SUITE_P(
    Cases, Short_Date_File,
    testing::Values(
        Short_Date_Case{"changed yesterday",
                        {2026, 3, 9, 1, 23, 59, 0},
                        true,
                        "The player database was last changed before today: a new day begins."},
        Short_Date_Case{"changed this morning",
                        {2026, 3, 10, 2, 0, 1, 0},
                        false,
                        "The player database was changed today: the new day has begun already."}),
    [](const testing::TestParamInfo<Short_Date_Case>& param_info) {
      // GoogleTest does not accept spaces in the name of a parameterised test, so each one becomes
      // an underscore: "changed yesterday" turns into "changed_yesterday".
      std::string name = param_info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(Record_Lookup, Reports_A_Changed_Name_Number_And_Spouse) {
  Visit_Fixture visit({.seed = Seed_Stranger, .keys = "L"});
  // Only the real name agrees with LORD here, which shows that the record is found by it even when
  // the LORD name and number have both changed.
  Player_Record mine = Named("Tess Tester", "Old Name", 7);
  mine.Spouse_Num() = 2;
  mine.Visits_Today() = 1;
  visit.Put_Module_Records({mine});
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  Run_Visit(visit);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Reset your database record to use: Sir Testalot."));
  EXPECT_TRUE(Contains(seen, "Reset record to use player's current LORD #: 0."));
  EXPECT_TRUE(Contains(seen, "you are currently not married."));
  const Player_Record record = visit.Module_Record(0);
  EXPECT_EQ(record.Lord_Name(), "`%Sir Testalot");
  EXPECT_EQ(record.Player_Num(), 0);
  EXPECT_EQ(record.Spouse_Num(), -1);
  // The count goes from 1 to 2, so the visit went on with the corrected record instead of starting
  // a new one.
  EXPECT_EQ(record.Visits_Today(), 2);
}

}  // namespace
}  // namespace murk::test

namespace murk::test {
namespace {

TEST(Record_Lookup, A_Name_Inside_Another_Players_Name_Is_Not_Taken_Over) {
  // "Tess Tester" is inside "Tess Testerson": that player's record is not this player's.
  Visit_Fixture visit({.players = "[player]\nName = Tessa\nReal_Name = Tess Testerson\n"
                                  "[player]\nName = Tess\nReal_Name = Tess Tester\n",
                       .seed = Seed_Stranger,
                       .keys = "L"});
  Player_Record other = Named("Tess Tester", "Tess", 1);
  // A count other than 1 makes a mix-up visible: taking this record over would change its 2, while
  // the visiting player's new record starts at 1.
  other.Visits_Today() = 2;
  visit.Put_Module_Records({other});
  Replace_File(visit.module_dir + "MURKTIME.DAT", Time_File(2026, 3, 10));
  Run_Visit(visit);
  const std::vector<Player_Record> records = visit.Module_Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[0].Visits_Today(), 2);
  EXPECT_EQ(records[1].Real_Name(), "Tess Testerson");
  EXPECT_EQ(records[1].Visits_Today(), 1);
}

TEST(Record_Save, A_Record_Another_Nodes_Rebuild_Dropped_Starts_The_New_Day_Afresh) {
  Visit_Fixture visit;
  visit.Enter_Lair();
  // This first save is what makes the later absence of the record mean that it was dropped, rather
  // than that it had not been stored yet.
  Save_Player_Record(visit.session);  // the visit's record is in the database
  // These counters are changed in the session alone. They stand for the old day's use, which the
  // second save must not carry into the new database.
  visit.session.player.Visits_Today() = 3;
  visit.session.player.Wishes_Today() = 2;
  visit.session.player.set_Garden_Used(true);
  // Midnight: another node's rebuild keeps only its own player.
  visit.Put_Module_Records({Named("Bob Other", "Bob the Brave", 1)});
  Save_Player_Record(visit.session);
  const std::vector<Player_Record> records = visit.Module_Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[1].Visits_Today(), 1);
  EXPECT_EQ(records[1].Wishes_Today(), 0);
  EXPECT_FALSE(records[1].Garden_Used());
  // The session's own copy has to be reset along with the stored one; otherwise the next save
  // would write the old day's 3 visits back.
  EXPECT_EQ(visit.session.player.Visits_Today(), 1);
}

}  // namespace
}  // namespace murk::test
