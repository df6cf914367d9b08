/*
 * Runs the code that stores a visitor's record against real files in a module directory and reads
 * back what it left. Each case makes a Visit_Fixture, brings its session to a known state, calls
 * the database functions, then compares MURKPLAY.DAT or MURKBACK.DAT, the session and in places
 * the transcript. The session has to be filled first, by start, by Enter_Lair or by Load_Info,
 * because the functions work from session.player and the index remembered in session.player_index.
 * That index is a hint which a save corrects, so many checks look at both the file and the index.
 */
#include "core/player_database.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/player_db.hpp"
#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "support/module_records.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Visit_Fixture;

// Gives a record just enough to count as a player's: two names and one visit. The remaining fields
// keep what a fresh Player_Record holds, so two records made with the same names compare equal.
Player_Record named(const std::string& real_name, const std::string& lord_name) {
  Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  record.Visits_Today() = 1;
  return record;
}

// A session at its first visit: the drop file and the LORD record read, the module record made.
void start(Visit_Fixture& visit) {
  // Load_Info has to come first, since the next line takes the player's number from the
  // session.info it fills.
  Load_Info(visit.session);
  visit.session.player = visit.Record_For(visit.session.info.PlayNum);
}

TEST(Create_Database, Holds_Only_The_Current_Record) {
  Visit_Fixture visit;
  start(visit);
  // The 4 visits and the index 7 are deliberately wrong for a new database. The 1 and the 0
  // expected below can therefore come from Create_Database alone.
  visit.session.player.Visits_Today() = 4;
  visit.session.player_index = 7;
  Create_Database(visit.session);
  // One record takes 108 bytes, so this size also rules out a header or a second record.
  EXPECT_EQ(visit.Module_File("MURKPLAY.DAT").size(), 108u);
  Player_Record record = visit.Module_Record(0);
  EXPECT_EQ(record.Visits_Today(), 1);
  EXPECT_EQ(record.Real_Name(), "Tess Tester");
  EXPECT_EQ(record.Lord_Name(), "`%Sir Testalot");
  EXPECT_EQ(visit.session.player_index, 0);
  EXPECT_NE(visit.Transcript().find("  Finished creating a new player database file.\n \n"),
            std::string::npos);
}

TEST(Initialize_Record, Fills_The_Record_From_Lord_And_Keeps_The_Visits) {
  // The first, empty [player] section is number 0 and Bea is number 1, which is why .player is 1
  // and Player_Num is expected to be 1.
  Visit_Fixture visit({.players = "[player]\n[player]\nName = Bea\nReal_Name = Bea Good\n"
                                  "Married_To = 0\n",
                       .player = 1});
  Load_Info(visit.session);
  Player_Record& record = visit.session.player;
  // Fills the record with a byte that is not zero, so a field that Initialize_Record forgets shows
  // up as 0x5A instead of passing as cleared. Visits_Today is set after this loop, which would
  // otherwise overwrite it.
  for (auto& byte : record.Bytes())
    byte = 0x5A;
  record.Visits_Today() = 3;
  visit.session.Verbose_Mode = true;
  Initialize_Record(visit.session);
  EXPECT_EQ(record.Real_Name(), "Bea Good");
  EXPECT_EQ(record.Lord_Name(), "Bea");
  EXPECT_EQ(record.Player_Num(), 1);
  EXPECT_EQ(record.Visits_Today(), 3);
  EXPECT_EQ(record.Spouse_Num(), 0);
  EXPECT_FALSE(record.Asleep_In_Inn());
  // Sampled offsets that must have lost the 0x5A filling. The offset is streamed into the message,
  // since the compared values alone would not tell which byte failed.
  for (std::size_t i : {74u, 79u, 82u, 99u, 100u, 107u})
    EXPECT_EQ(record.Bytes()[i], 0) << i;
  EXPECT_NE(visit.Transcript().find("  Initializing player database record for Bea."),
            std::string::npos);
}

// Another node's daily rebuild moves records; the remembered index may then name another
// player's record, or none.
TEST(Save_Player_Record, Writes_The_Players_Own_Record_After_Another_Nodes_Rebuild) {
  struct Case {
    const char* what;
    std::vector<std::string> file;  // Real_Names in the database after the rebuild
    // The index the session still holds from before the rebuild. It may be right, name somebody
    // else's record or lie past the end, as 5 does for a file of one record.
    int remembered;
    // Where the record must end up, and also the value player_index must have after the save. When
    // it equals the number of records in the file, the record is appended.
    int written_at;
  };
  const std::vector<Case> cases = {
      {"the index is still right", {"Bob Other", "Tess Tester"}, 1, 1},
      {"the index now names another player", {"Bob Other", "Vera Third", "Tess Tester"}, 0, 2},
      {"the index lies past the end", {"Tess Tester"}, 5, 0},
      {"the player's record was dropped", {"Bob Other", "Vera Third"}, 0, 2},
      {"a deleted record is not the player's", {"X", "Tess Tester"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit;
    start(visit);
    std::vector<Player_Record> file;
    // The hero's name made here differs from the one in the session, so a record can be recognised
    // as Tess Tester's by its real name but not by its LORD name.
    for (const std::string& name : c.file)
      file.push_back(named(name, name + "'s hero"));
    visit.Put_Module_Records(file);
    visit.session.player_index = c.remembered;
    // Marks the session's record, so that the copy found in the file is known to be the one just
    // saved.
    visit.session.player.Gems_Today() = 42;

    Save_Player_Record(visit.session);
    std::vector<Player_Record> after = visit.Module_Records();
    // With two records and written_at 2 this is max(2, 3) = 3, an append; with one record and
    // written_at 0 it is max(1, 1) = 1, an overwrite. It is an ASSERT because the loop below
    // indexes by this size.
    ASSERT_EQ(after.size(), std::max(file.size(), static_cast<std::size_t>(c.written_at) + 1));
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (static_cast<int>(i) == c.written_at) {
        EXPECT_EQ(after[i], visit.session.player);
        EXPECT_EQ(after[i].Gems_Today(), 42);
      } else {
        // file[i] is in range here: the one index that can lie past the end of the old file is
        // written_at, and the other branch handles that.
        EXPECT_EQ(after[i], file[i]) << "record " << i << " of another player was overwritten";
      }
    }
    EXPECT_EQ(visit.session.player_index, c.written_at);
  }
}

TEST(Save_Player_Record, Copies_The_Spouse_From_Lord) {
  Visit_Fixture visit;
  start(visit);
  visit.Put_Module_Records({visit.session.player});
  // Changed after the record was put into the file, so the 2 read back must have been taken from
  // the LORD record during the save.
  visit.session.lord.Married_To() = 2;
  Save_Player_Record(visit.session);
  EXPECT_EQ(visit.Module_Record(0).Spouse_Num(), 2);
}

TEST(Save_Player_Record, Never_Adds_A_257th_Record) {
  Visit_Fixture visit;
  start(visit);
  // Fills the database to its limit with players who are not Tess Tester, so the save finds no
  // record of hers and would have to append one.
  std::vector<Player_Record> full;
  for (int i = 0; i < Max_Player_Records; ++i)
    full.push_back(named("Someone " + std::to_string(i), "Hero"));
  visit.Put_Module_Records(full);
  const std::string before = visit.Module_File("MURKPLAY.DAT");
  // Index 3 names a real record, that of Someone 3. Comparing the whole file shows that a full
  // database leads neither to a 257th record nor to that one being overwritten.
  visit.session.player_index = 3;
  Save_Player_Record(visit.session);
  EXPECT_EQ(visit.Module_File("MURKPLAY.DAT"), before);
  EXPECT_NE(visit.Transcript().find("The player database is full (256 records), so your record "
                                    "could not be saved."),
            std::string::npos);
}

TEST(Save_Player_Record, Restores_A_Lost_Database_From_Its_Backup_Then_Writes) {
  Visit_Fixture visit;
  start(visit);
  // A copy from before the changes below, so the backup holds an older state of the player than
  // the session does.
  Player_Record old_me = visit.session.player;
  visit.Put_Module_Records({named("Bob Other", "Bob"), old_me});
  // The backup has to be made while the database still exists; the deletion that follows then
  // leaves it as the sole copy of Bob Other's record.
  Backup_Database(visit.session);
  EXPECT_EQ(visit.Module_File("MURKBACK.DAT"), visit.Module_File("MURKPLAY.DAT"));
  Delete_If_Present(visit.module_dir + "MURKPLAY.DAT");

  visit.session.player_index = 1;
  // Set after the backup was taken. A 2 in the file therefore proves that the record was written
  // once more after the restore, and not merely brought back by it.
  visit.session.player.Wishes_Today() = 2;
  Save_Player_Record(visit.session);
  std::vector<Player_Record> after = visit.Module_Records();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].Real_Name(), "Bob Other");
  EXPECT_EQ(after[1].Wishes_Today(), 2) << "the latest changes are written after the restore";
  const std::string seen = visit.Transcript();
  EXPECT_NE(seen.find("  Executing Restore Database File from Backup process."), std::string::npos);
  EXPECT_NE(seen.find("  Player Database File Restoration was successful."), std::string::npos);
  EXPECT_NE(seen.find("  Resuming normal IGM execution process after pause."), std::string::npos);
  // Neither .DAX file may be left in the directory once the save has returned.
  EXPECT_FALSE(File_Exists(visit.module_dir + "MURKPLAY.DAX"));
  EXPECT_FALSE(File_Exists(visit.module_dir + "MURKBACK.DAX"));
}

TEST(Save_Player_Record, Without_Database_Or_Backup_Starts_A_New_Database) {
  Visit_Fixture visit;
  start(visit);
  // An index with no meaning in the new file. The save must end with one record and the index set
  // to 0, not with a record at place 4.
  visit.session.player_index = 4;
  Save_Player_Record(visit.session);
  std::vector<Player_Record> after = visit.Module_Records();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].Real_Name(), "Tess Tester");
  EXPECT_EQ(visit.session.player_index, 0);
  const std::string seen = visit.Transcript();
  EXPECT_NE(seen.find("  Player Database File Restoration FAILED to work."), std::string::npos);
  EXPECT_NE(seen.find("  All records for other IGM Users were unfortunately LOST!"),
            std::string::npos);
}

// Tells whether a file was written between two looks. A file replaced by a new one normally shows
// another inode, and one written in place shows a later time, so the stamps are equal only if both
// stayed the same.
struct File_Stamp {
  ino_t inode = 0;
  timespec modified{};
  bool operator==(const File_Stamp& other) const {
    return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

File_Stamp Stamp_Of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {info.st_ino, info.st_mtim};
}

// A save that changes nothing and a backup that would copy the same bytes write nothing; a change
// is written as before.
TEST(Save_Player_Record, Writes_Nothing_That_Leaves_A_File_As_It_Was) {
  Visit_Fixture visit;
  // Enter_Lair is used here, not start, because the visit has to be under way with its record in
  // the database.
  visit.Enter_Lair();
  Save_Player_Record(visit.session);
  Backup_Database(visit.session);
  const std::string database = visit.module_dir + "MURKPLAY.DAT";
  const std::string backup = visit.module_dir + "MURKBACK.DAT";
  // Stamps are taken after a first save and backup, which may still have something to write. From
  // here on the session is unchanged, so the second pair of calls has no reason to touch either
  // file.
  const File_Stamp database_before = Stamp_Of(database);
  const File_Stamp backup_before = Stamp_Of(backup);
  Save_Player_Record(visit.session);
  Backup_Database(visit.session);
  EXPECT_TRUE(Stamp_Of(database) == database_before);
  EXPECT_TRUE(Stamp_Of(backup) == backup_before);

  visit.session.player.Gems_Today() = 3;
  Save_Player_Record(visit.session);
  Backup_Database(visit.session);
  EXPECT_EQ(visit.Module_Record(0).Gems_Today(), 3);
  EXPECT_EQ(visit.Module_File("MURKBACK.DAT"), visit.Module_File("MURKPLAY.DAT"));
  // Equal contents alone would not show that the backup was written again; the changed stamp does.
  EXPECT_FALSE(Stamp_Of(backup) == backup_before);
}

// The sysop's editor changes the record of a player who is in the Lair: a save puts only what the
// visit changed onto the record as the file holds it, and the visit goes on with the editor's
// change. A field both changed is the visit's.
TEST(Save_Player_Record, Keeps_What_The_Editor_Wrote_Meanwhile) {
  Visit_Fixture visit;
  visit.Enter_Lair();
  std::vector<Player_Record> records = visit.Module_Records();
  // The editor alone changes Gold_Today and Conan_Paid, while Gems_Today is changed by both sides,
  // to 7 here and to 3 by the visit. The save must keep 123456 and the paid mark, and store 3.
  records[0].Gold_Today() = 123456;
  records[0].Gems_Today() = 7;
  records[0].set_Conan_Paid(true);
  Replace_File(visit.module_dir + "MURKPLAY.DAT", test::Database_Bytes(records));

  visit.session.player.Gems_Today() = 3;
  visit.session.player.Wishes_Today() = 2;
  Save_Player_Record(visit.session);
  const Player_Record stored = visit.Module_Record(0);
  EXPECT_EQ(stored.Gold_Today(), 123456);
  EXPECT_TRUE(stored.Conan_Paid());
  EXPECT_EQ(stored.Gems_Today(), 3);
  EXPECT_EQ(stored.Wishes_Today(), 2);
  EXPECT_EQ(visit.session.player, stored) << "the visit goes on with the record as stored";

  // Changed again by the editor, and nothing more by the visit: the next save leaves it.
  records = visit.Module_Records();
  // The visit now holds 123456 from the first merge. If the save still compared with the record as
  // it was before that merge, it would take 123456 for the visit's own change and put it back over
  // this 5.
  records[0].Gold_Today() = 5;
  Replace_File(visit.module_dir + "MURKPLAY.DAT", test::Database_Bytes(records));
  Save_Player_Record(visit.session);
  EXPECT_EQ(visit.Module_Records(), records);
}

// The sysop renames or deletes the record of a player who is in the Lair: the visit's saves find
// it again at its place by its player number and keep both sides' changes, rather than start a
// second record for the player with the day's counts begun anew.
TEST(Save_Player_Record, Follows_A_Record_The_Sysop_Renamed_Or_Deleted_Meanwhile) {
  const struct {
    const char* what;
    std::function<void(Player_Record&)> sysop;
  } cases[] = {
      {"renamed", [](Player_Record& record) { record.set_Real_Name("Tess T. Tester"); }},
      {"deleted",
       [](Player_Record& record) {
         record.set_Real_Name("X");
         record.set_Lord_Name("* DELETED *");
         // Clears from offset 73 to the end of the record. The bytes before it stay as they were,
         // apart from the two names just set.
         for (std::size_t i = 73; i < Player_Record::Record_Size; ++i)
           record.Bytes()[i] = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit;
    visit.Enter_Lair();
    visit.session.player.Wishes_Today() = 2;
    // Stores the 2 wishes before the sysop steps in, so they no longer count as a change of the
    // visit. Later saves must leave that field as the sysop's version has it.
    Save_Player_Record(visit.session);
    std::vector<Player_Record> records = visit.Module_Records();
    // A second player after the first, so that a record appended for Tess would show as a third
    // and a write to the wrong place would spoil Bob's.
    records.push_back(named("Bob Other", "Bob the Brave"));
    c.sysop(records[0]);
    // Set after c.sysop has run, because the deletion clears part of the record.
    records[0].Gold_Today() = 500;
    visit.Put_Module_Records(records);

    visit.session.player.Gems_Today() = 3;
    Save_Player_Record(visit.session);
    // After the first save session.player itself carries the sysop's new name. A second change and
    // save show that the record is still found then, and that the changes of both saves add up.
    visit.session.player.Charm_Today() = 4;
    Save_Player_Record(visit.session);

    Player_Record expected = records[0];
    expected.Gems_Today() = 3;
    expected.Charm_Today() = 4;
    expected.Spouse_Num() = visit.session.lord.Married_To();  // every save takes it from LORD
    EXPECT_EQ(visit.Module_Records(), (std::vector<Player_Record>{expected, records[1]}))
        << "no second record for the player";
    EXPECT_EQ(visit.session.player, expected) << "the visit goes on with the sysop's change";
    EXPECT_EQ(visit.session.player_index, 0);
  }
}

TEST(Backup_Database, Keeps_The_Old_Backup_When_There_Is_No_Database) {
  Visit_Fixture visit;
  start(visit);
  Replace_File(visit.module_dir + "MURKBACK.DAT", "older backup");
  // There is nothing to copy, and the old backup may be the one copy left to restore from, so it
  // must survive byte for byte.
  Backup_Database(visit.session);
  EXPECT_EQ(visit.Module_File("MURKBACK.DAT"), "older backup");
}

}  // namespace
}  // namespace murk
