#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Conan sells protection for the day; a rude greeting costs charm and, above level 4, raises the
// fee. Trying to hire him without the gold costs experience and ends his offers for the visit.
void Conan_Office(Session& session);

// `amount` is the loss as a negative number (never the most negative 32-bit value). A loss that
// would take experience below 0, or experience already at 0, changes nothing; the drop is reported
// either way and both records are written at once.
void Lose_Experience(Session& session, std::int32_t amount);

}  // namespace murk
