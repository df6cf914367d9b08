#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Lady Zelda sells a key to Alec's Inn for the night at half his price.
void Lady_Zelda(Session& session);

// Her key: 500 gold a level, at most 6,000.
std::int32_t Room_Key_Price_For(int level);

}  // namespace murk
