#pragma once

#include <string>

#include "core/session.hpp"

// The module's side of LORD's files, on the session's records.
namespace murk {

inline constexpr const char* News_Rule =
    "`0  --==--==--==--==--==--==--==--==--==--==--==--==--==--==--==--==--==";

// Reads INFO.<node> into the session and then the player's LORD record. A missing drop file is
// reported ("ERROR: Error1 opening ...") and ends the program with exit code 2; a PlayNum beyond
// the end of PLAYER.DAT ends it too (code 0). Neither writes anything into PLAYER.DAT.
void Load_Info(Session& session);
// Writes INFO.<node> back with the minutes left, then waits 2 seconds.
void Store_Info(Session& session);
// Store_Info without its wait: for an event that stores a change of the drop file together with
// the rest of what the caller earned or paid, and keeps the pause for where it tells of it.
void Write_Info_Back(Session& session);
void Load_Lord_Player(Session& session);
// Stores what this visit changed in the record since it was loaded or last stored, onto the record
// as it is on disk now (under the lock), and takes the result as the session's record, so a change
// another program made meanwhile is kept and seen.
void Store_Lord_Player(Session& session);
// Loads the record first if it was not loaded, sets On_Now and stores it (On_Now is set on disk
// whatever the record there says).
void Store_Lord_Player_On(Session& session);
// One news item; slots 3 and 4 default to the rule line and a single blank.
void Write_News(Session& session, const std::string& headline, const std::string& detail,
                const std::string& third = News_Rule, const std::string& fourth = " ");
void Find_Spouse_Name(Session& session);
// The exit step of LORD's side: drop file back, the LORD record stored again, screen cleared.
void Host_Exit(Session& session);

}  // namespace murk
