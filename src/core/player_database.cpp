#include "core/player_database.hpp"

#include <cerrno>
#include <optional>
#include <string_view>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "common/player_db.hpp"
#include "core/file_notices.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"

namespace murk {

void Initialize_Record(Session& session) {
  if (session.Verbose_Mode) {
    Door_Blank_Lines(session.door, 1);
    Door_Print_Line(session.door,
                    "  `!Initializing player database record for `$" + session.lord.Name() + ".");
  }
  Player_Record& record = session.player;
  const std::uint8_t visits = record.Visits_Today();
  record = Player_Record{};
  session.player_on_disk.reset();  // a new record: written whole
  record.set_Real_Name(session.lord.Real_Name());
  record.set_Lord_Name(session.lord.Name());
  record.Player_Num() = session.info.PlayNum;
  record.Visits_Today() = visits;
  record.Spouse_Num() = session.lord.Married_To();
}

void Create_Database(Session& session) {
  Player_Record& record = session.player;
  record.set_Real_Name(session.lord.Real_Name());
  record.set_Lord_Name(session.lord.Name());
  record.Player_Num() = session.info.PlayNum;
  record.Visits_Today() = 1;
  const std::string path = session.paths.Player_Db();
  {
    File_Lock lock = Lock_File(session.locks, path);
    auto bytes = record.Bytes();
    Replace_File(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  session.player_index = 0;
  Door_Blank_Lines(session.door, 1);
  Door_Print_Line(session.door, "  `!Finished creating a new player database file.");
  Door_Blank_Lines(session.door, 1);
  session.door.Door_Delay(2000);
}

void Save_Player_Record(Session& session) {
  session.player.Spouse_Num() = session.lord.Married_To();
  const std::string path = session.paths.Player_Db();
  const Player_Record* base = session.player_on_disk ? &*session.player_on_disk : nullptr;
  Store_Result stored =
      Store_Player_Record(session.locks, path, session.player_index, session.player, base);
  if (stored.where == Store_Result::Where::Missing) {
    Door_Blank_Lines(session.door, 1);
    Door_Print_Line(session.door, "  `%Executing `$Restore Database File from Backup `%process.");
    Restore_Database(session);
    // The restored copy is older than this visit: the record is written again right away, whole.
    stored = Store_Player_Record(session.locks, path, session.player_index, session.player);
    if (stored.where == Store_Result::Where::Missing) throw Io_Error("opening", path, ENOENT);
  }
  if (stored.where == Store_Result::Where::Full) {
    Door_Print_Line(session.door, "  `@NOTICE:  `!The player database is full (" +
                                      std::to_string(Max_Player_Records) +
                                      " records), so your record could not be saved.");
    return;
  }
  if (stored.where == Store_Result::Where::Appended && session.player_stored) {
    // The record was written earlier in this visit and is gone now: another node's daily rebuild
    // dropped it while the visit went on past midnight (or the sysop deleted it). Yesterday's
    // counts do not carry into the new day; the record starts it as the rebuild leaves a record,
    // with this visit as the day's first.
    session.player.Clear_Daily_Fields();
    session.player.Visits_Today() = 1;
    stored = Store_Player_Record(session.locks, path, stored.index, session.player);
  }
  session.player = stored.stored;
  session.player_on_disk = stored.stored;
  session.player_index = stored.index;
  session.player_stored = true;
}

void Restore_Database(Session& session) {
  Terminal& door = session.door;
  const std::string database = session.paths.Player_Db();
  const std::string backup = session.paths.Backup_Db();
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%Restoring Player Database File from IGM Entry using the IGM's ");
  Door_Print_Line(door, "  `!MURKBACK.DAT `%file.  This is intended to protect every one's ");
  Door_Print_Line(door, "  `%IGM database records IF the player database is lost. However, ");
  Door_Print_Line(door, "  `%some data will still be lost though occasionally. ");
  Door_Blank_Lines(door, 1);
  {
    File_Lock database_lock = Lock_File(session.locks, database);
    File_Lock backup_lock = Lock_File(session.locks, backup);
    // Another node may have restored it while this one waited; its newer writes are kept.
    if (!File_Exists(database)) Replace_With_Copy(backup, database);
  }
  Door_Print_Line(door, "  `!Completed restoration of Player Database File from Backup file.");
  if (session.Verbose_Mode) {
    Door_Print_Line(door, "    `0Used file:     `$" + Resolve_Path(backup));
    Door_Print_Line(door, "    `0Created file:  `#" + Resolve_Path(database));
  }
  Door_Blank_Lines(door, 1);
  if (File_Exists(database)) {
    Door_Print_Line(door, "  `!Player Database File Restoration was `$successful.");
    Door_Print_Line(door, "  `!The `0MURKPLAY.DAT `!file was recreated from its backup.");
  } else {
    Door_Print_Line(door, "  `!Player Database File Restoration `@FAILED `!to work.");
    Door_Print_Line(door, "  `!Creating brand new player database file now.");
    Door_Blank_Lines(door, 1);
    Create_Database(session);
    session.player.Spouse_Num() = session.lord.Married_To();
    Door_Print_Line(door, "  `!A new `$MURKPLAY.DAT `!file has been created.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!All records for other IGM Users were unfortunately `@LOST!");
    Door_Print_Line(door, "  `!The new database file only covers `%YOUR `!current visit's stats.");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%Resuming normal IGM execution process after pause.");
  Door_More(door);
}

void Set_Aside_Partial_Record(Session& session) {
  Tell_If_Database_Past_Limit(session);
  const std::string database = session.paths.Player_Db();
  const std::string aside = session.paths.Module("MURKPLAY.BAD");
  std::size_t partial = 0;
  std::size_t whole_records = 0;
  {
    File_Lock lock = Lock_File(session.locks, database);
    // Only the file's end is read: a partial record is shorter than a record.
    const std::optional<File_Part> end =
        Read_File_Part(database, Player_Record::Record_Size, Read_From::End);
    if (!end) return;
    partial = end->file_size % Player_Record::Record_Size;
    // Past the records a record number reaches nothing is ever written: a partial record there is
    // in nobody's way.
    if (partial == 0 || end->file_size > Player_Db_Limit) return;
    whole_records = end->file_size / Player_Record::Record_Size;
    // Kept aside first: a crash between the two steps leaves the bytes twice, never nowhere.
    Append_File(aside, std::string_view(end->bytes).substr(end->bytes.size() - partial));
    Replace_With_Copy(database, database, end->file_size - partial);
  }
  const std::string what = "ended in a partial record (" + std::to_string(partial) + " of " +
                           std::to_string(Player_Record::Record_Size) + " bytes)";
  session.log.Line(Resolve_Path(database) + " " + what + "; the bytes were moved to " +
                   Resolve_Path(aside) + " and the database keeps its " +
                   std::to_string(whole_records) + " whole records");
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@NOTICE:  `0MURKPLAY.DAT `!" + what + ".");
  Door_Print_Line(door, "  `!Those bytes were moved to `0MURKPLAY.BAD`!, and the database keeps");
  Door_Print_Line(door, "  `!its `$" + std::to_string(whole_records) + " `!whole records.");
  Door_Blank_Lines(door, 1);
}

void Backup_Database(Session& session) {
  // Copied under the database's lock so the copy never holds a record half written by another
  // node; the copy replaces the old backup only once it is complete, and only when it differs.
  const std::string database = session.paths.Player_Db();
  File_Lock lock = Lock_File(session.locks, database);
  // Compared as far as a database goes; the copy itself takes the whole file, whatever its size.
  const std::optional<File_Part> now = Read_File_Part(database, Player_Db_Limit);
  const std::optional<File_Part> before =
      Read_File_Part(session.paths.Backup_Db(), Player_Db_Limit);
  if (now && before && now->Whole() && before->Whole() && now->bytes == before->bytes) return;
  Replace_With_Copy(database, session.paths.Backup_Db());
}

}  // namespace murk
