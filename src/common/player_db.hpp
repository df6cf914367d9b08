#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "common/player_record.hpp"

// MURKPLAY.DAT as plain operations; each takes the database's lock for its own access.
namespace murk {

// Every whole record in file order (empty when the file does not exist), up to the 256th: records
// past it are never read, nor looked at by Store_Player_Record.
std::vector<Player_Record> Read_All_Records(const Lock_Context& locks, const std::string& path);
// The whole records the file holds, those past the 256th too.
int Record_Count(const Lock_Context& locks, const std::string& path);
std::optional<Player_Record> Read_Record(const Lock_Context& locks, const std::string& path,
                                         int index);

// The record `candidate` belongs to the player whose record is `mine`: the same Real_Name, and
// not a record the editor marked deleted.
bool Same_Player(const Player_Record& candidate, const Player_Record& mine);

// Where Store_Player_Record put the record.
struct Store_Result {
  enum class Where {
    At_Index,     // the record at the remembered index was the player's
    Found_Again,  // it was not (another node rebuilt the database); the player's record was
    Appended,     // the player had no record any more; a new one went at the end
    Full,         // ... but the database already holds Max_Player_Records: nothing was written
    Missing,      // the database file does not exist: nothing was written
  };
  Where where = Where::Missing;
  int index = 0;
  Player_Record stored;  // what the file holds there now (At_Index, Found_Again, Appended)
};

// Writes the player's record under one hold of the database lock, never over another player's:
// at `index` when the record there is the player's (Same_Player), otherwise over the first record
// that is, otherwise appended unless the database is full. With `base`, the record as this process
// last read or wrote it, only what `record` changed since is put onto the player's record as the
// file holds it (Apply_Changes), so what another program wrote there meanwhile stays; and when no
// record holds the player's name, the record at `index` is still the player's if it has `base`'s
// player number and LORD name or the deletion mark: the sysop renamed or deleted it meanwhile, and
// it keeps that change. A record that already holds the bytes to be written is not written again.
Store_Result Store_Player_Record(const Lock_Context& locks, const std::string& path, int index,
                                 const Player_Record& record, const Player_Record* base = nullptr);

}  // namespace murk
