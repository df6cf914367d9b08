#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

void Lady_Zelda(Session& session);

}  // namespace murk
