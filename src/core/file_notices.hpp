#pragma once

#include <cstddef>
#include <string>

#include "core/session.hpp"

namespace murk {

// Tells the sysop's log, once a run for each file, that the file at `path` is larger than any real
// file of its kind (`limit`, the most that is read of it) and what is done about that (`what`, as
// "only its first 65536 bytes are read"). Nothing when it is not larger, or not there.
void Tell_If_Past_Limit(Session& session, const std::string& path, std::size_t limit,
                        const std::string& what);
// The same for MURKPLAY.DAT, of which only the records a record number reaches are read.
void Tell_If_Database_Past_Limit(Session& session);

}  // namespace murk
