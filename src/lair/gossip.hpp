#pragma once

#include <cstdint>

#include "core/session.hpp"

// "Talking With The Locals": the shared gossip file MURKTALK.TXT in the module's directory, two
// lines per entry (speaker, text), oldest first, kept to its newest entries after every addition.
namespace murk {

void Talk_With_Locals(Session& session);
// Asks for one line of gossip and appends it as an entry; an empty answer writes nothing.
void Add_Gossip(Session& session);
// Lists the gossip without colour codes, pausing after every 22 lines.
void Show_Gossip(Session& session);
// Keeps the newest page_lines - 2 lines (see Trim_Gossip), telling the caller when the file is too
// short to trim.
void Trim_Gossip_File(Session& session, std::uint8_t page_lines);

}  // namespace murk
