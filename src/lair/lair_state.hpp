#pragma once

#include <array>
#include <string>

#include "core/session.hpp"

namespace murk {

// What the Lair and its events know of the visit beyond the records. The start of the visit sets
// it (a repeat visit's copies of the record's marks of events done earlier today, the vault's
// codes, where the horse is); the events change it.
struct Lair_State {
  // Copies of the record's Corridor_Used, Hall_Used, Garden_Used, Vault_Robbed and Conan_Paid on
  // a repeat visit, so the events tell an earlier visit's use from this visit's.
  bool Corridor_Done_Earlier = false;
  bool Hall_Done_Earlier = false;
  bool Garden_Done_Earlier = false;
  bool Vault_Robbed_Earlier = false;
  // Under Conan's protection in this visit (he sold it now, or it was bought earlier today), until
  // he spends it saving a life.
  bool Conan_Paid_Earlier = false;
  std::array<std::string, 3> Vault_Codes;  // two digits each, drawn at the start of every visit
  // What the stats screen says of the horse: 1 riding, talking to Alec; 2 in the stable; 3 asleep,
  // the horse in the stable; 4 riding back to town; 5 the ghost takes it home; 0 nothing.
  int Horse_Status = 0;
  bool Fled_In_Fear = false;      // ran from the stranger at the entrance
  bool Killed_In_Lair = false;    // an event killed the player in this visit
  bool Red_Dragon_Drawn = false;  // the Red Dragon news of that death was drawn
  bool Conan_Healed_Now = false;  // the last Conan_Heal healed (see there)
};

inline Lair_State& Lair(Session& session) {
  return session.Visit_State<Lair_State>();
}

}  // namespace murk
