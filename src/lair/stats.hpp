#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The stats screen, then the special stats screen of yes/no flags and the day's events; returns
// to the caller. Before drawing, the record's asleep mark is put in line with the OUT-file state
// and saved: that is the only thing the screens change.
void Stats_Screen(Session& session);

}  // namespace murk
