#include "common/player_db.hpp"

#include <algorithm>
#include <cerrno>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/numbers.hpp"

namespace murk {

std::vector<Player_Record> Read_All_Records(const Lock_Context& locks, const std::string& path) {
  File_Lock lock = Lock_File(locks, path);
  std::vector<Player_Record> records;
  if (!File_Exists(path)) return records;
  Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Only);
  // Records past the 256th are no records of the database (its record numbers are one byte).
  const std::size_t count =
      std::min<std::size_t>(file.Record_Count(), std::size_t{Max_Player_Records});
  records.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!file.Read(i, records[i].Bytes())) records.resize(i);
  return records;
}

int Record_Count(const Lock_Context& locks, const std::string& path) {
  File_Lock lock = Lock_File(locks, path);
  if (!File_Exists(path)) return 0;
  Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Only);
  return static_cast<int>(file.Record_Count());
}

std::optional<Player_Record> Read_Record(const Lock_Context& locks, const std::string& path,
                                         int index) {
  if (index < 0) return std::nullopt;
  File_Lock lock = Lock_File(locks, path);
  if (!File_Exists(path)) return std::nullopt;
  Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Only);
  Player_Record record;
  if (!file.Read(static_cast<std::size_t>(index), record.Bytes())) return std::nullopt;
  return record;
}

bool Same_Player(const Player_Record& candidate, const Player_Record& mine) {
  return !candidate.Is_Deleted() && candidate.Real_Name() == mine.Real_Name();
}

Store_Result Store_Player_Record(const Lock_Context& locks, const std::string& path, int index,
                                 const Player_Record& record, const Player_Record* base) {
  File_Lock lock = Lock_File(locks, path);
  Store_Result result;
  if (!File_Exists(path)) return result;
  Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Write);
  // Only the records a record number reaches are looked at: a file with more is full.
  const int count =
      static_cast<int>(std::min<std::size_t>(file.Record_Count(), std::size_t{Max_Player_Records}));
  Player_Record there;
  auto is_mine = [&](int at) {
    return file.Read(static_cast<std::size_t>(at), there.Bytes()) && Same_Player(there, record);
  };

  // The sysop's editor may have renamed the record or marked it deleted while the player was in
  // the Lair: it is still the one at its place with the player's number, under the LORD name the
  // process last saw there (or the deletion mark), as long as no record holds the player's name.
  auto is_mine_changed_by_sysop = [&](int at) {
    if (base == nullptr || at < 0 || at >= count) return false;
    if (!file.Read(static_cast<std::size_t>(at), there.Bytes())) return false;
    return there.Player_Num() == base->Player_Num() &&
           (there.Is_Deleted() || Upper_Copy(there.Lord_Name()) == Upper_Copy(base->Lord_Name()));
  };

  result.where = Store_Result::Where::At_Index;
  result.index = index;
  if (index < 0 || index >= count || !is_mine(index)) {
    result.where = Store_Result::Where::Found_Again;
    result.index = -1;
    for (int at = 0; at < count && result.index < 0; ++at)
      if (is_mine(at)) result.index = at;
    if (result.index < 0 && is_mine_changed_by_sysop(index)) {
      result.where = Store_Result::Where::At_Index;
      result.index = index;
    }
  }
  if (result.index < 0) {
    if (count >= Max_Player_Records) {
      result.where = Store_Result::Where::Full;
      result.index = count;
      return result;
    }
    result.where = Store_Result::Where::Appended;
    result.index = count;
  }
  result.stored = record;
  // `there` may hold another record the search passed over: the player's is read again.
  if (result.where != Store_Result::Where::Appended &&
      file.Read(static_cast<std::size_t>(result.index), there.Bytes())) {
    if (base) {
      result.stored = there;
      Apply_Changes(result.stored, *base, record);
    }
    // A record that already holds these bytes is left alone: most saves of a visit change nothing.
    if (std::ranges::equal(there.Bytes(), result.stored.Bytes())) return result;
  }
  file.Write(static_cast<std::size_t>(result.index), result.stored.Bytes());
  return result;
}

}  // namespace murk
