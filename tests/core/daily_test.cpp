#include "core/daily.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

struct Record {
  const char* real_name;
  int player_num;
  bool deleted = false;
};

std::vector<Player_Record> Database(const std::vector<Record>& records) {
  std::vector<Player_Record> database;
  for (const Record& record : records) {
    Player_Record& made = database.emplace_back();
    made.set_Real_Name(record.real_name);
    // The deleted mark goes into the Lord name while the real name stays, so a lookup that
    // compared real names alone would still find the record.
    made.set_Lord_Name(record.deleted ? "* DELETED *" : "Someone");
    made.Player_Num() = static_cast<std::uint8_t>(record.player_num);
  }
  return database;
}

// The player is John Smith, LORD player 4.
TEST(Record_Lookup, A_Record_Is_The_Players_By_Their_Name_Or_A_Shorter_Form_On_Their_Account) {
  // The field owned is the zero-based index expected, and nullopt means that no record matches. A
  // whole name matches whatever the number is, as JOHN SMITH on 9 shows, while the shorter John
  // also needs number 4.
  const struct {
    const char* what;
    std::vector<Record> records;
    std::optional<std::size_t> owned;
  } cases[] = {
      {"the same name", {{"Ann Other", 1}, {"John Smith", 4}}, 1},
      {"the name in other letter case", {{"JOHN SMITH", 9}}, 0},
      {"the first of two", {{"John Smith", 4}, {"John Smith", 4}}, 0},
      {"a first name alone on the account", {{"John", 4}}, 0},
      {"a first name alone on another account", {{"John", 5}}, std::nullopt},
      {"a deleted record under a first name", {{"John", 4, true}}, std::nullopt},
      {"the whole name beats an earlier shorter form", {{"John", 4}, {"john smith", 2}}, 1},
      {"a longer name that holds the player's", {{"John Smithson", 4}}, std::nullopt},
      {"an empty name", {{"", 4}}, std::nullopt},
      {"nobody", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Owned_Record_Index(Database(c.records), "John Smith", 4), c.owned);
  }
}

using test::Visit_Fixture;

// The first visit of a day finds no database while another node restores it from the backup.
// The new database is made under the database's lock and only while the file is still missing, so
// the restored records are rebuilt (a sleeper in the inn is kept), not replaced.
TEST(Check_New_Day, A_Database_Restored_Meanwhile_Is_Rebuilt_Not_Replaced) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  visit.session.player = visit.Record_For(0);
  const std::string database = visit.module_dir + "MURKPLAY.DAT";
  // The fixture's clock stands at 10 March 2026, so a stored date of 9 March makes this the first
  // visit of a new day.
  Replace_File(visit.module_dir + "MURKTIME.DAT", Maintenance_Date_Bytes(2026, 3, 9));
  ASSERT_FALSE(File_Exists(database));
  Player_Record sleeper = visit.Record_For(1);
  sleeper.set_Asleep_In_Inn(true);

  int holding[2];
  int waiting[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(waiting), 0);
  const pid_t restorer = ::fork();
  if (restorer == 0) {
    const Lock_Context locks;
    File_Lock lock = Lock_File(locks, database);
    (void)!::write(holding[1], "x", 1);
    // The child keeps the lock until the parent's busy callback writes its byte. The exit status 3
    // after five seconds makes the parent's status check fail.
    pollfd told{waiting[0], POLLIN, 0};
    if (::poll(&told, 1, 5000) != 1) ::_exit(3);  // the new day never waited for the lock
    // The file is put in place before the lock is released, so the parent cannot find the lock
    // free and the database still missing.
    auto bytes = sleeper.Bytes();
    Replace_File(database, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    lock.Unlock();
    ::_exit(0);
  }
  char c;
  // Blocks until the child has the lock. Without this the parent could take the lock first and the
  // two would not meet.
  ASSERT_EQ(::read(holding[0], &c, 1), 1);
  visit.session.locks.busy_after_ms = 0;
  visit.session.locks.busy = [&](const Lock_Busy&) { (void)!::write(waiting[1], "x", 1); };
  Check_New_Day(visit.session);
  int status = 0;
  ASSERT_EQ(::waitpid(restorer, &status, 0), restorer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {holding[0], holding[1], waiting[0], waiting[1]})
    ::close(fd);

  const std::vector<Player_Record> records = visit.Module_Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Real_Name(), sleeper.Real_Name());
  EXPECT_TRUE(records[0].Asleep_In_Inn());
  EXPECT_TRUE(visit.session.Maintenance_Ran);
}

// The day's rebuild puts the new database in the old one's place, which keeps the old one's mode,
// as every other rewrite does: a database the sysop made writable for the nodes' group stays so.
// Before, the new file took the mode of a file made anew (0644 under the usual umask).
TEST(Check_New_Day, The_Rebuilt_Database_Keeps_The_Mode_Of_The_Old_One) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  visit.session.player = visit.Record_For(0);
  const std::string database = visit.module_dir + "MURKPLAY.DAT";
  visit.Put_Module_Records({visit.Record_For(0), visit.Record_For(1)});
  Replace_File(visit.module_dir + "MURKTIME.DAT", Maintenance_Date_Bytes(2026, 3, 9));
  ASSERT_EQ(::chmod(database.c_str(), 0664), 0);
  Check_New_Day(visit.session);
  ASSERT_TRUE(visit.session.Maintenance_Ran);
  ASSERT_EQ(visit.Module_Records().size(), 1u);
  struct stat info;
  ASSERT_EQ(::stat(database.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// The times a file of `dir` is put in place under `name` (a rewrite renames a finished temporary
// file over it, a create makes it), counted by the kernel while `run` runs.
int Times_Written(const std::string& dir, const std::string& name,
                  const std::function<void()>& run) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  run();
  int times = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) ++times;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  return times;
}

TEST(Check_New_Day, Writes_The_Date_File_Once) {
  const struct {
    const char* what;
    std::optional<std::string> date_file;
    bool database;
  } cases[] = {
      {"the first visit after installation", std::nullopt, false},
      {"no date file beside a database", std::nullopt, true},
      {"yesterday's date", Maintenance_Date_Bytes(2026, 3, 9), true},
      {"a date file too short for a date", std::string("\x07", 1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit;
    Load_Info(visit.session);
    visit.session.player = visit.Record_For(0);
    const std::string time_file = visit.module_dir + "MURKTIME.DAT";
    if (c.date_file) Replace_File(time_file, *c.date_file);
    if (c.database) visit.Put_Module_Records({visit.Record_For(1)});
    const int times =
        Times_Written(visit.module_dir, "MURKTIME.DAT", [&] { Check_New_Day(visit.session); });
    EXPECT_EQ(times, 1);
    EXPECT_EQ(Read_File(time_file), Maintenance_Date_Bytes(2026, 3, 10));
  }
}

}  // namespace
}  // namespace murk
