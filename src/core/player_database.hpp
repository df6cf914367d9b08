#pragma once

#include "core/session.hpp"

// The current player's record in MURKPLAY.DAT, and the database's backup.
namespace murk {

void Initialize_Record(Session& session);
void Create_Database(Session& session);
// Writes the current record where it belongs: at its remembered index when that record still
// has the player's Real_Name, otherwise where the player's record now stands (another node's daily
// rebuild moves records), otherwise appended. Restores a missing database from its backup first.
void Save_Player_Record(Session& session);
void Restore_Database(Session& session);
// A database that ends in a partial record (a record cut short by a crash or a full disk) cannot
// be appended to or rebuilt without losing those bytes or writing over them: they are moved to
// MURKPLAY.BAD beside it, the database keeps its whole records, and the caller and standard error
// are told.
void Set_Aside_Partial_Record(Session& session);
void Backup_Database(Session& session);

}  // namespace murk
