#pragma once

#include <cstdint>

#include "core/session.hpp"

// "Talking With The Locals": the shared gossip file MURKTALK.TXT in the module's directory, two
// lines per entry (speaker, text), oldest first, kept to its newest entries after every addition.
namespace murk {

void Talk_With_Locals(Session& session);
// Writes the built-in conversation, replacing any gossip file.
void Create_Default_Gossip(Session& session);
// Writes the built-in conversation only when there is no gossip file. The test and the creation
// are one step under the file's lock, so an entry another node has just added is never replaced.
void Create_Default_Gossip_If_Missing(Session& session);
// Asks for one line of gossip and appends it as an entry; an empty answer writes nothing.
void Add_Gossip(Session& session);
// Lists the gossip without colour codes, pausing after every 22 lines.
void Show_Gossip(Session& session);
// Keeps the newest page_lines - 2 lines. The lock is held from the count to the replacement, so
// an entry another node appends meanwhile is never lost, and the file is replaced by renaming a
// finished copy over it, so it is never missing.
void Trim_Gossip_File(Session& session, std::uint8_t page_lines);

}  // namespace murk
