#include "core/daily.hpp"

#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "common/file_limits.hpp"
#include "common/gossip_file.hpp"
#include "common/lock_file.hpp"
#include "common/player_db.hpp"
#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The all-zero default serves as the unknown date. It is smaller than a real date in each of its
// parts, so Check_New_Day takes it for an earlier day.
struct Stored_Date {
  int year = 0, month = 0, day = 0;
};

std::string encode(const Stored_Date& date) {
  return Maintenance_Date_Bytes(date.year, date.month, date.day);
}

// The inverse of encode. Fewer than six bytes give no date, bytes after the sixth are ignored, and
// the numbers are not checked against the calendar.
std::optional<Stored_Date> decode(const std::string& bytes) {
  if (bytes.size() < 6) return std::nullopt;
  auto get = [&](std::size_t at) {
    // The casts keep bytes above 127 positive where char is signed. The bytes E8 07 give 232 + 7 *
    // 256 = 2024, while a plain signed char would read E8 as -24.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  return Stored_Date{get(0), get(2), get(4)};
}

// What the rebuild has to show. It is shown after the database's locks are released, so other
// nodes never wait on its pauses and no lock is held at its MORE prompts.
class Deferred_Screen {
 public:
  // The step owns its text, so the line shows what was true when it was queued, even if the
  // session changes before Play. Steps added with Then read the session as it stands at Play.
  void Line(std::string text) {
    steps_.emplace_back([text = std::move(text)](Session& s) { Door_Print_Line(s.door, text); });
  }
  void Blank() { Line(" "); }
  void Wait(int ms) {
    steps_.emplace_back([ms](Session& s) { s.door.Door_Delay(ms); });
  }
  void Then(std::function<void(Session&)> step) { steps_.push_back(std::move(step)); }
  void Play(Session& session) {
    // The queue is emptied before the first step runs, so a second Play shows nothing twice.
    auto steps = std::move(steps_);
    steps_.clear();
    for (auto& step : steps)
      step(session);
  }

 private:
  std::vector<std::function<void(Session&)>> steps_;
};

// The whole records in a database file's bytes (for reading while the caller holds its lock).
std::vector<Player_Record> Records_Of(const std::string& bytes) {
  // The division rounds down, so a tail shorter than one record is left out, and empty input gives
  // no records.
  std::vector<Player_Record> records(bytes.size() / Player_Record::Record_Size);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(records[i].Bytes().data(), bytes.data() + i * Player_Record::Record_Size,
                Player_Record::Record_Size);
  return records;
}

// The current player's record when it is the only one of a new database.
void make_only_record(Session& session) {
  Player_Record& p = session.player;
  // Works on session.player in place, so a field not set or cleared here keeps what it held before
  // the call.
  p.set_Real_Name(session.lord.Real_Name());
  p.set_Lord_Name(session.lord.Name());
  p.Player_Num() = session.info.PlayNum;
  p.Spouse_Num() = session.lord.Married_To();
  auto bytes = p.Bytes();
  // Both ranges are byte offsets with their ends included. Bytes 80 and 81, between them, are left
  // as they stand.
  for (std::size_t i = 74; i <= 79; ++i)
    bytes[i] = 0;
  for (std::size_t i = 82; i <= 107; ++i)
    bytes[i] = 0;
  // Set after the clearing, so the count of 1 for this visit cannot be wiped by it.
  p.Visits_Today() = 1;
}

// Shared by the two ways to a fresh database: no file was there, or the rebuild found nobody to
// keep.
void show_database_created(Deferred_Screen& screen) {
  screen.Blank();
  screen.Line("  `!Finished creating a new player database file.");
  screen.Blank();
  screen.Wait(2000);
}

// The new database as the daily rebuild makes it, record by record.
struct Rebuild {
  std::vector<Player_Record> kept;      // the records of the new database, in order
  int old_count = 0;                    // records read from the old database
  int skipped_deleted = 0;              // deleted records left out
  std::optional<int> current_position;  // the current player's record in `kept`
};

// One old record into the new database: its daily fields cleared, the current player's name and
// number brought up to date, kept for the current player and for a sleeper in the inn, left out
// otherwise.
void Rebuild_Record(Session& session, const Player_Record& old, Rebuild& rebuild,
                    Deferred_Screen& screen) {
  const std::string lord_name = session.lord.Name();
  Player_Record record = old;
  record.Clear_Daily_Fields();
  const bool deleted = record.Is_Deleted();
  const bool current = !deleted && record.Real_Name() == session.lord.Real_Name();
  if (current) {
    if (Upper_Copy(record.Lord_Name()) != Upper_Copy(lord_name)) {
      record.set_Lord_Name(lord_name);
      screen.Blank();
      screen.Line("  `@NOTICE:  `%Detected change in incoming player's LORD Name.");
      screen.Line("    `0Reset database record to use current LORD name: `$" + lord_name + "`0.");
    }
    if (record.Player_Num() != session.info.PlayNum) {
      record.Player_Num() = session.info.PlayNum;
      screen.Blank();
      screen.Line("  `@NOTICE:  `%Detected change in incoming player's PlayNum stat.");
      screen.Line("    `0Reset database record to use valid LORD Player #:  `$" +
                  std::to_string(session.info.PlayNum) + "`0.");
    }
  }
  if (deleted) {
    record.set_Asleep_In_Inn(false);
    ++rebuild.skipped_deleted;
  }
  if (current && record.Asleep_In_Inn() && !session.Asleep_Per_Out_File)
    record.set_Asleep_In_Inn(false);
  if (record.Asleep_In_Inn()) {
    screen.Blank();
    screen.Line("    `!" + Shared_Text(record.Lord_Name()) +
                " `0is sleeping in the `#Lair's `0Inn.");
  }
  if (!current && !record.Asleep_In_Inn()) {
    // Other players' names: what they hold must not run on this caller's screen.
    screen.Line("    `!Skipped record write for:  `$" + Shared_Text(record.Lord_Name()));
    screen.Wait(1000);
    if (deleted) {
      screen.Line("  `#Skipped writing player's record to new database file.");
      screen.Wait(2000);
    }
    return;
  }
  if (current) {
    screen.Blank();
    screen.Line("  `%========================================================== ");
    screen.Line("  `$Located database record for current player:  `0" + record.Lord_Name());
    if (!rebuild.current_position) rebuild.current_position = static_cast<int>(rebuild.kept.size());
  }
  if (rebuild.kept.size() < static_cast<std::size_t>(Max_Player_Records))
    rebuild.kept.push_back(record);
  screen.Line("  `!Finished writing new database record for:  `$" +
              Shared_Text(record.Lord_Name()));
}

// Nobody stays: the new database holds only the current player.
void Start_With_The_Current_Player(Session& session, Rebuild& rebuild, Deferred_Screen& screen) {
  const std::string lord_name = session.lord.Name();
  make_only_record(session);
  rebuild.kept.push_back(session.player);
  rebuild.current_position = 0;
  screen.Blank();
  screen.Blank();
  screen.Line("  `@S_P_D:  `0Creating new player database file for:  `$" + lord_name);
  if (session.Verbose_Mode) {
    screen.Blank();
    screen.Line("  `!Initializing player database record for `$" + lord_name + ".");
  }
  show_database_created(screen);
}

// The rebuild's summary, and whether it found the current player.
void Show_Rebuild_Summary(Session& session, const Rebuild& rebuild, Deferred_Screen& screen) {
  const std::string lord_name = session.lord.Name();
  screen.Then([](Session& s) { Door_More(s.door); });
  screen.Blank();
  screen.Line("     `!Save_Player_Data Summary Report: ");
  screen.Line("     `0========================================================= ");
  screen.Line("     `@(1) `$" + std::to_string(rebuild.old_count) +
              " `!records were processed from old database file.");
  if (rebuild.skipped_deleted > 0) {
    screen.Blank();
    screen.Line("     `!Skipped inclusion of `$" + std::to_string(rebuild.skipped_deleted) +
                " `!old database records.");
    screen.Blank();
  }
  screen.Line("     `@(2) `!The new database file contains `$" +
              std::to_string(rebuild.kept.size()) + " `!records.");
  screen.Line("     `0========================================================= ");
  if (Upper_Copy(lord_name) != Upper_Copy(session.player.Lord_Name())) {
    screen.Blank();
    screen.Line("  `0The player `$" + lord_name + " `0was `@NOT Found `0in the database file.");
  } else {
    screen.Blank();
    screen.Line("  `0Re-Read IGM player database record for:  `$" + session.player.Lord_Name());
    session.player.Spouse_Num() = session.lord.Married_To();
  }
  screen.Line("`!  `$==========================================================");
  screen.Then([](Session& s) { Door_More(s.door); });
}

// The daily rebuild. Runs while the caller holds MURKTIME.DAT's lock, so two nodes never rebuild
// the same day; its screen is queued on `screen`.
void Save_Player_Data(Session& session, Deferred_Screen& screen) {
  const std::string database = session.paths.Player_Db();
  const std::string temporary = session.paths.Temp_Db();
  screen.Blank();
  screen.Line("  `0Executing Save_Player_Data. `!Running New Day Maintenance.");
  screen.Blank();
  Delete_If_Present(temporary);

  Rebuild rebuild;
  {
    File_Lock database_lock = Lock_File(session.locks, database);
    File_Lock temporary_lock = Lock_File(session.locks, temporary);
    // Records past the 256th are no records of the database (its record numbers are one byte):
    // they are not read, and the new database holds none of them.
    const std::optional<File_Part> old_file = Read_File_Part(database, Player_Db_Limit);
    const std::vector<Player_Record> old_records = Records_Of(old_file ? old_file->bytes : "");
    rebuild.old_count = static_cast<int>(old_records.size());
    for (const Player_Record& old : old_records)
      Rebuild_Record(session, old, rebuild, screen);
    if (rebuild.kept.empty()) Start_With_The_Current_Player(session, rebuild, screen);
    std::string content;
    for (const Player_Record& record : rebuild.kept)
      content.append(reinterpret_cast<const char*>(record.Bytes().data()),
                     Player_Record::Record_Size);
    Replace_File(temporary, content);
    // The finished new database takes the old one's place in one step: a crash leaves one whole
    // database, old or new.
    Rename_File(temporary, database);
  }
  session.Database_Exists = true;
  session.player = rebuild.kept[static_cast<std::size_t>(rebuild.current_position.value_or(0))];
  session.player_on_disk = session.player;
  Show_Rebuild_Summary(session, rebuild, screen);
  session.Maintenance_Ran = true;
}

// Stores today's date and rebuilds or creates the database. The caller holds MURKTIME.DAT's lock.
void New_Day_Maintenance(Session& session, Stored_Date& stored, const Stored_Date& today,
                         Deferred_Screen& screen) {
  // The caller's variable is changed through the reference. Check_New_Day's remaining date tests
  // then compare today with today and fail, so one visit does not rebuild twice.
  stored = today;
  session.Maintenance_Ran = false;
  const std::string database = session.paths.Player_Db();
  bool created = false;
  if (!File_Exists(database)) {
    // Made under the database's lock, and only while it is still missing: another node may have
    // restored it from the backup meanwhile, and that copy is rebuilt, not replaced.
    File_Lock lock = Lock_File(session.locks, database);
    // The lock ends with the enclosing block, before Save_Player_Data takes the same lock for
    // itself.
    if (!File_Exists(database)) {
      make_only_record(session);
      Replace_File(database,
                   std::string(reinterpret_cast<const char*>(session.player.Bytes().data()),
                               Player_Record::Record_Size));
      created = true;
    }
  }
  // A file made just now holds only the caller's fresh record at index 0, so there is nothing to
  // rebuild and Maintenance_Ran stays false.
  if (!created) {
    Save_Player_Data(session, screen);
  } else {
    session.player_index = 0;
    show_database_created(screen);
    screen.Line("    `%Created a new player database file - `@DONE.");
    screen.Blank();
    screen.Wait(2000);
  }
  // Written after the rebuild. If an error ends the rebuild early, a readable old date stays in
  // the file and the next visit tries again.
  Replace_File(session.paths.Time_File(), encode(stored));
  if (!File_Exists(session.paths.Player_Db())) session.Database_Exists = false;
}

// Pads with zeros: year 2024, month 3, day 5 gives 2024-03-05. snprintf cuts a longer result to
// fit the buffer.
std::string Date_Words(const Stored_Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Compares the year first, then the month, then the day, so 2024-01-31 is before 2024-02-01
// although 31 is greater than 1. Equal dates give false.
bool Before(const Stored_Date& a, const Stored_Date& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// MURKTIME.DAT is there but too short to hold a date, so the last rebuild's date is unknown. Every
// visit writes the database, so the database's own date of change tells whether a visit, and with
// it the day's rebuild, happened today already: a database last changed before today is rebuilt
// (the unknown date counts as older than any), one changed today is kept. Either way the caller
// and standard error are told, and the date file is written anew.
Stored_Date Date_Of_Unreadable_Date_File(Session& session, std::size_t size,
                                         const Stored_Date& today, Deferred_Screen& screen) {
  const std::optional<Date_Time> changed = Modified_At(session.paths.Player_Db());
  const Stored_Date changed_on =
      changed ? Stored_Date{changed->year, changed->month, changed->day} : Stored_Date{};
  const bool rebuild = changed && Before(changed_on, today);
  std::string line = Resolve_Path(session.paths.Time_File()) + " holds " + std::to_string(size) +
                     " bytes, too few for a date (6 bytes), so the date of the last daily "
                     "rebuild is unknown; ";
  if (!changed)
    line += "there is no player database yet, so a new one is made; ";
  else
    line += "MURKPLAY.DAT was last changed on " + Date_Words(changed_on) +
            (rebuild ? ", before today, so the rebuild runs now; "
                     : ", today, so today's rebuild is taken as done; ");
  session.log.Line(line + "the date file is written anew with today's date (" + Date_Words(today) +
                   ")");
  screen.Blank();
  screen.Line("  `@NOTICE:  `0MURKTIME.DAT `!holds `$" + std::to_string(size) +
              " `!bytes, too few for a date.");
  if (rebuild)
    screen.Line("  `!The player database was last changed before today: `%a new day begins.");
  else if (changed)
    screen.Line("  `!The player database was changed today: `%the new day has begun already.");
  screen.Line("  `!The date file is written anew with today's date.");
  screen.Blank();
  return rebuild ? Stored_Date{} : today;
}

}  // namespace

// Each number takes two bytes, low byte first, so the result always has the six bytes decode asks
// for. The date 2007-10-03 becomes D7 07 0A 00 03 00. Only the low 16 bits of a number are kept.
std::string Maintenance_Date_Bytes(int year, int month, int day) {
  std::string bytes;
  for (int value : {year, month, day}) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  }
  return bytes;
}

void Check_New_Day(Session& session) {
  Create_Default_Gossip_If_Missing(session.locks, session.paths.Gossip_File());
  const Date_Time now = session.Now();
  const Stored_Date today{now.year, now.month, now.day};
  Deferred_Screen screen;
  {
    File_Lock time_lock = Lock_File(session.locks, session.paths.Time_File());
    // The date is the file's first 6 bytes.
    const std::optional<File_Part> bytes =
        Read_File_Part(session.paths.Time_File(), First_Line_Limit);
    std::optional<Stored_Date> read = bytes ? decode(bytes->bytes) : std::nullopt;
    const bool date_unknown = !read;
    if (bytes && !read)
      read = Date_Of_Unreadable_Date_File(session, bytes->bytes.size(), today, screen);
    Stored_Date stored = read.value_or(today);

    bool maintained = false;
    const auto maintain = [&] {
      New_Day_Maintenance(session, stored, today, screen);
      maintained = true;
    };
    if (File_Exists(session.paths.Player_Db()))
      session.Database_Exists = true;
    else
      maintain();
    if (stored.day < today.day) maintain();
    if (stored.month < today.month) maintain();
    if (stored.year < today.year) maintain();
    // A missing or unreadable date file holds today's date from now on; the maintenance has
    // written it already when it ran.
    if (date_unknown && !maintained) Replace_File(session.paths.Time_File(), encode(today));
  }
  screen.Play(session);
}

namespace {

// The spouse's record, marked asleep in the inn, is named to the player.
void Tell_Of_A_Spouse_Asleep(Session& session, const std::vector<Player_Record>& records) {
  Terminal& door = session.door;
  for (const Player_Record& record : records) {
    if (record.Spouse_Num() == session.info.PlayNum && record.Asleep_In_Inn()) {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `$Notice:  `0Your `%spouse `!" + Shared_Text(record.Lord_Name()) +
                                " `0is asleep in the `@Lair's `0Inn.");
      Door_Blank_Lines(door, 1);
    }
  }
}

// What of the player's record was out of date with the LORD record.
struct Record_Put_Right {
  bool name = false;
  bool number = false;
  bool spouse = false;
};

void Tell_Of_The_Record_Put_Right(Session& session, const Record_Put_Right& changed) {
  Terminal& door = session.door;
  const Player_Record& p = session.player;
  if (changed.name) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@NOTICE:  `%Detected change in current player's `0LORD Name.");
    Door_Print_Line(door,
                    "    `0Reset your database record to use: `$" + session.lord.Name() + "`0.");
    session.door.Door_Delay(1000);
  }
  if (changed.number) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `@NOTICE:  `%Detected change in incoming player's LORD Player Number.");
    Door_Print_Line(door, "    `0Reset record to use player's current LORD #: `$" +
                              std::to_string(session.info.PlayNum) + "`0.");
    session.door.Door_Delay(3000);
  }
  if (changed.spouse) {
    Find_Spouse_Name(session);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@** NOTICE: `!Player has changed spouses since their last visit, ");
    Door_Print_Line(door, "  `!so the IGM has reset your `0Spouse_Num `!database Variable to ");
    const std::string number = std::to_string(p.Spouse_Num());
    if (session.Spouse_Name != " ") {
      Door_Print_Line(
          door, "  `$" + number + " `!so it uses the correct `@LORD `0Player # `!for the warrior ");
      Door_Print_Line(door,
                      "  `!that you are currently married to:  `$" + session.Spouse_Name + ". ");
    } else {
      Door_Print_Line(door, "  `$" + number +
                                " `!so it uses the correct `@LORD `0Player # `!of `$-1 `!to show ");
      Door_Print_Line(door, "  `!you are currently `%not married.");
    }
    Door_Blank_Lines(door, 1);
    session.door.Door_Delay(2500);
  }
}

// The player's record found at `index`: the visit counted and the record brought in line with
// the LORD record, then told of.
void Take_Up_The_Record(Session& session, const std::vector<Player_Record>& records,
                        std::size_t index) {
  session.player = records[index];
  session.player_on_disk = session.player;
  session.player_index = static_cast<int>(index);
  Player_Record& p = session.player;
  if (session.Maintenance_Ran)
    p.Visits_Today() = 1;
  else
    Count_Up(p.Visits_Today(), 1);
  const std::string lord_name = session.lord.Name();
  const Record_Put_Right changed = {Upper_Copy(p.Lord_Name()) != Upper_Copy(lord_name),
                                    p.Player_Num() != session.info.PlayNum,
                                    p.Spouse_Num() != session.lord.Married_To()};
  if (changed.name) p.set_Lord_Name(lord_name);
  if (changed.number) p.Player_Num() = session.info.PlayNum;
  if (changed.spouse) p.Spouse_Num() = session.lord.Married_To();
  // The visit is counted, and the record put right, before the notices and their pauses: a
  // caller who hangs up during one has still used the visit.
  Save_Player_Record(session);
  Tell_Of_The_Record_Put_Right(session, changed);
  if (p.Asleep_In_Inn()) {
    session.Sleep_Confirmed = true;
    Terminal& door = session.door;
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0========================================================== ");
    Door_Print_Line(door, "  `!Found database record for sleeping player:  `%" + p.Lord_Name());
  }
}

// A player the database does not hold yet: a new record after the last one.
void Add_A_New_Record(Session& session, std::size_t records) {
  Terminal& door = session.door;
  session.player_index = static_cast<int>(records);
  session.player.Visits_Today() = 1;
  session.player.set_Asleep_In_Inn(false);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `0The current player was `@not found `0in the player database.");
  Door_Print_Line(door,
                  "    `0A new database record will be created for `#" + session.lord.Name() + ".");
  session.player.Spouse_Num() = session.lord.Married_To();
  Initialize_Record(session);
}

// No database yet today: an empty one, which the player's record starts.
void Start_The_Database(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!No previous usage of IGM detected for today.");
  Door_Print_Line(door, "  `@NOTE: `%Save_Player_Data process was not executed.");
  session.door.Door_Delay(2000);
  {
    File_Lock lock = Lock_File(session.locks, session.paths.Player_Db());
    Create_If_Missing(session.paths.Player_Db());
  }
  session.player_index = 0;
  Door_Blank_Lines(door, 1);
  session.player.Visits_Today() = 1;
  session.player.Spouse_Num() = session.lord.Married_To();
  Initialize_Record(session);
}

// How many warriors sleep in the inn, as the OUT files found say, and whether this one did.
void Tell_Of_The_Sleepers(Session& session) {
  if (session.Sleepers_Count == 0) return;
  Terminal& door = session.door;
  const bool one = session.Sleepers_Count == 1;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  std::string(one ? "  `@NOTICE:  `!There is `$" : "  `@NOTICE:  `!There are `$") +
                      std::to_string(session.Sleepers_Count) +
                      (one ? " `!warrior asleep in the `#Lair's `!Inn."
                           : " `!warriors asleep in the `#Lair's `!Inn."));
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@NOTE:  `%The count is based on the number of OUT files created ");
  Door_Print_Line(door, "       `%by this IGM, which were found in your `@LORD `%directory.");
  Door_Print_Line(door, "  `0--------------------------------------------------------- ");
  Door_Blank_Lines(door, 1);
  if (session.Asleep_Per_Out_File)
    Door_Print_Line(door, "  `!You have been asleep in the `#Lair's `0Inn.");
}

}  // namespace

void Find_Player_Record(Session& session) {
  Terminal& door = session.door;
  Set_Aside_Partial_Record(session);
  Check_New_Day(session);
  if (session.Verbose_Mode) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!Running normal IGM Maintenance, done on every visit. `%.... ");
  }
  session.player_index = 0;
  if (session.Database_Exists) {
    // Read under the lock, released before any pause; the record is written back below by
    // Save_Player_Record, which finds the right place again if another node moved it meanwhile.
    const std::vector<Player_Record> records =
        Read_All_Records(session.locks, session.paths.Player_Db());
    Tell_Of_A_Spouse_Asleep(session, records);
    const std::optional<std::size_t> chosen =
        Owned_Record_Index(records, session.lord.Real_Name(), session.info.PlayNum);
    if (chosen)
      Take_Up_The_Record(session, records, *chosen);
    else
      Add_A_New_Record(session, records.size());
  } else {
    Start_The_Database(session);
  }
  Save_Player_Record(session);
  Tell_Of_The_Sleepers(session);
  Backup_Database(session);
  session.door.Door_Delay(2000);
  Door_Blank_Lines(door, 1);
}

// A full match of the name, with or without regard to case, wins at once wherever it stands, and
// asks neither for the player number nor for a record that is not deleted. A contained name is
// only remembered. For "John Smith", number 7, with "John" (7) at index 0 and "JOHN SMITH" at
// index 1, the answer is 1.
std::optional<std::size_t> Owned_Record_Index(const std::vector<Player_Record>& records,
                                              std::string_view lord_real_name, int play_num) {
  // Holds the first record whose name is part of the caller's, case included. Empty names are shut
  // out because find reports an empty string at position 0 of any text, which would make each of
  // them a match.
  std::optional<std::size_t> contained;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Player_Record& record = records[i];
    const std::string name = record.Real_Name();
    if (name == lord_real_name || Upper_Copy(name) == Upper_Copy(lord_real_name)) return i;
    // A shorter form of the player's name is theirs only when the record is also their LORD
    // account's: "John Smith" is inside "John Smithson" too, and that player's record must not be
    // taken over.
    if (!contained && !name.empty() && !record.Is_Deleted() && record.Player_Num() == play_num &&
        lord_real_name.find(name) != std::string_view::npos)
      contained = i;
  }
  // Empty when nothing matched, on which Find_Player_Record starts a new record.
  return contained;
}

}  // namespace murk
