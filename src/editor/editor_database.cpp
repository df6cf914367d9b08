/*
 * Reads and changes single player records in a file that may be rewritten between two calls.
 * Load_Record and Edit_Record each take the lock, then measure the file, then read, so the size
 * and the record they return belong to the same moment. As an index may be out of date by the next
 * call, Edit_Record looks the record up by its identity before it changes anything.
 */
#include "editor/editor_database.hpp"

#include <filesystem>
#include <limits>
#include <system_error>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"

namespace murk {
namespace {

Database_Size size_of(const Record_File& file) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(file.path(), error);
  if (error) throw Io_Error("reading", file.path(), error.value());
  Database_Size size;
  // The division drops a partial record, whose bytes are counted below. The limit is applied
  // before the cast, so a huge file cannot overflow the int.
  size.records = static_cast<int>(std::min<std::uintmax_t>(bytes / Player_Record::Record_Size,
                                                           std::numeric_limits<int>::max()));
  size.extra_bytes = bytes % Player_Record::Record_Size;
  return size;
}

Player_Record read_whole(const Record_File& file, int index) {
  Player_Record record;
  // Only records counted as whole are read; one that is cut short now was cut under the lock by
  // something that does not take it.
  if (!file.Read(static_cast<std::size_t>(index), record.Bytes()))
    throw Io_Error("reading", file.path(), 0);
  return record;
}

bool same_identity(const Player_Record& a, const Player_Record& b) {
  return a.Real_Name() == b.Real_Name() && a.Player_Num() == b.Player_Num();
}

}  // namespace

Loaded_Record Load_Record(const Lock_Context& locks, const std::string& path, int index, int step) {
  File_Lock lock = Lock_File(locks, path);
  const Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Only);
  Loaded_Record loaded;
  loaded.size = size_of(file);
  const int reachable = loaded.size.Reachable();
  if (reachable == 0) return loaded;
  // Needs at least one reachable record, which the return above ensures; the remainder below would
  // otherwise divide by zero.
  const int from = std::clamp(index, 0, reachable - 1);
  // C++ keeps the sign in a remainder, hence the second round: with 5 records, step -1 from 0
  // gives (-1 + 5) % 5 = 4, and step 1 from 4 gives 0.
  loaded.index = ((from + step) % reachable + reachable) % reachable;
  loaded.record = read_whole(file, loaded.index);
  return loaded;
}

Edit_Result Edit_Record(const Lock_Context& locks, const std::string& path, int index,
                        const Player_Record& shown,
                        const std::function<void(Player_Record&)>& change) {
  File_Lock lock = Lock_File(locks, path);
  Record_File file(path, Player_Record::Record_Size, Record_File::Mode::Read_Write);
  Edit_Result result;
  result.size = size_of(file);
  // With `where` still Gone, this is what the early return hands back when the search fails.
  result.record = shown;
  const int reachable = result.size.Reachable();

  std::optional<int> found;
  if (index >= 0 && index < reachable && same_identity(read_whole(file, index), shown)) {
    found = index;
    result.where = Edit_Result::Where::At_Index;
  } else if (!shown.Is_Deleted()) {
    std::optional<int> by_name;
    for (int at = 0; at < reachable && !found; ++at) {
      const Player_Record there = read_whole(file, at);
      if (there.Real_Name() != shown.Real_Name() || there.Is_Deleted()) continue;
      // A match on both name and number ends the search. The first match on the name alone is only
      // kept in reserve, as a later record may still match both.
      if (there.Player_Num() == shown.Player_Num())
        found = at;
      else if (!by_name)
        by_name = at;
    }
    if (!found) found = by_name;
    // Still at its index, when only its Player_Num changed there (a visit corrects it).
    if (found)
      result.where = *found == index ? Edit_Result::Where::At_Index : Edit_Result::Where::Moved;
  }
  if (!found) return result;

  result.index = *found;
  // The change is applied to the record as it is now, not to `shown`, so fields that a node has
  // updated since are kept.
  result.record = read_whole(file, *found);
  if (change) {
    Player_Record changed = result.record;
    change(changed);
    // A change that leaves the record as it is writes nothing.
    if (changed != result.record) {
      file.Write(static_cast<std::size_t>(*found), changed.Bytes());
      result.record = changed;
    }
  }
  return result;
}

}  // namespace murk
