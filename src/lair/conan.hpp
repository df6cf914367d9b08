#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Conan sells protection for the day; a rude greeting costs charm and, above level 4, raises the
// fee. Trying to hire him without the gold costs experience and ends his offers for the visit.
void Conan_Office(Session& session);
// His office's values for the visit (Session::Visit_State).
struct Conan_Visit {
  bool Conan_Refused = false;  // rejected, or unable to pay: he refuses for the rest of the visit
};

// `amount` is the loss as a negative number (never the most negative 32-bit value). A loss that
// would take experience below 0, or experience already at 0, changes nothing; the drop is reported
// either way and both records are written at once.
void Lose_Experience(Session& session, std::int32_t amount);
// Its two halves, for an event that stores the loss before the pauses that come before its
// report: the loss taken and both records written, and the report.
struct Experience_Loss {
  std::int32_t change;  // 0 or negative
  std::int32_t left;
};
Experience_Loss Take_Experience(Session& session, std::int32_t amount);
void Show_Experience_Loss(Session& session, const Experience_Loss& loss);

// Conan's rules.

// The day's protection: 3,000, 4,000, 5,000, 6,000, 7,000, 8,000, 9,000, 10,000, 25,000, 50,000,
// 100,000 and 200,000 gold for levels 1 to 12, 300,000 for any other; twice that for levels 5 to
// 8 and three times for 9 to 12, whom the rude greeting angers.
std::int32_t Conan_Fee(int level);
// The charm the rude greeting costs: 15 for levels 1 to 4, 30 for 5 to 8, 50 for 9 to 12, none
// for any other.
std::int16_t Conan_Charm_Penalty(int level);
// The experience lost for trying to hire him without the gold: 5%, rounded (halves to even).
std::int32_t Conan_Anger_Loss(std::int32_t experience);

}  // namespace murk
