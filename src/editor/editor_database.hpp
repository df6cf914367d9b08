#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/lock_file.hpp"
#include "common/player_record.hpp"

// MURKPLAY.DAT as the editor reads and writes it while nodes play. Every operation takes the
// module's own lock on the database (the lock file the nodes use) for itself alone and lets go
// before it returns, so no lock is held while the sysop types. The editor writes only whole
// records it has just read under the same hold: never into or past a partial record at the end.
// A database that is missing is a failed file operation (Io_Error).
namespace murk {

struct Database_Size {
  int records = 0;                 // whole records
  std::uintmax_t extra_bytes = 0;  // the bytes of a partial record after them
  // The records the editor reaches: record numbers are counted in one byte.
  int Reachable() const { return std::min(records, Max_Player_Records); }
  bool operator==(const Database_Size&) const = default;
};

struct Loaded_Record {
  Database_Size size;
  int index = 0;
  std::optional<Player_Record> record;  // none when the file holds no whole record
};

// The file's size and the record `step` places from `index`, counted round the reachable records
// (from the last one on to the first and back); an `index` past them is taken as the last.
Loaded_Record Load_Record(const Lock_Context& locks, const std::string& path, int index,
                          int step = 0);

struct Edit_Result {
  enum class Where {
    At_Index,  // the record was still where the editor read it
    Moved,     // a node's daily rebuild moved it; it was found again by its Real_Name
    Gone,      // it is no longer in the file: nothing was written
  };
  Where where = Where::Gone;
  int index = 0;
  Player_Record record;  // as it now stands in the file (Gone: the record looked for)
  Database_Size size;
};

// Finds the record `shown`, which the editor read at `index`, as the file holds it now, applies
// `change` to that and writes it back in its place, all under one hold of the lock. The record at
// `index` is still the one shown when it has the same Real_Name and Player_Num; otherwise it is
// the first reachable record of that Real_Name (and Player_Num, when one has both). A deleted
// record has no name of its own and is only found at its index. Without `change`, or when the
// change leaves the record as it is, nothing is written: the record is only found.
Edit_Result Edit_Record(const Lock_Context& locks, const std::string& path, int index,
                        const Player_Record& shown,
                        const std::function<void(Player_Record&)>& change);

}  // namespace murk
