#pragma once

#include "core/session.hpp"

namespace murk {

// Deletes lock and temporary files left behind in the module directory by a node that died.
void Clean_Lock_Files(Session& session);

}  // namespace murk
