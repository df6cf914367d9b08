#pragma once

#include "core/session.hpp"

// Repairs of LORD stats that reach the module outside what LORD allows (from other modules, an
// editor or an overflow), each with its notice; the record is stored when anything was repaired.
namespace murk {

void Repair_Negative(Session& session);
void Repair_Over_Range(Session& session);
// Both passes, negative first (so a level below 1 is already 1 for the second).
void Repair_Stats(Session& session);

}  // namespace murk
