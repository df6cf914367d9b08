#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/session.hpp"
#include "lair/lair_state.hpp"
#include "support/visit_fixture.hpp"

// The goldens of every way through a Lair event: a table of paths, one row each, whose screens
// (all of them, as Screens_Seen keeps them) are compared with tests/fixtures/golden/<golden>.txt.
// A new way through is one more row and one more golden (MURK_UPDATE_GOLDEN=1 writes it; read it
// against the texts the event should show before committing it).
//
//   const test::Event_Path paths[] = {
//       // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed
//       {"zelda_key_bought", Lady_Zelda, "Gold = 1000\n", "", "BY"},
//   };
//   test::Expect_Paths_Match_Goldens(paths);
namespace murk::test {

struct Event_Path {
  const char* golden;
  // What runs, on a visit inside the Lair (Lair_Visit): the event, or its entry check and then
  // the event as the menu runs them (Checked).
  void (*run)(Session&);
  std::string lord_fields;    // of the player, Tess (see Tess)
  std::string module_fields;  // of her module record (Visit_Setup::module_fields)
  std::string keys;
  std::uint64_t seed = 1;
  // Anything else the visit starts from: the drop file or the configuration, and the visit's
  // values the start-up would have set otherwise (this visit's own flags, a repeat visit's copies
  // of the record's).
  void (*setup)(Visit_Setup&) = nullptr;
  void (*visit)(Session&) = nullptr;
};

void Expect_Paths_Match_Goldens(std::span<const Event_Path> paths);

// One way through a whole visit, from the command line to the exit steps (Run_Visit): the
// start-up's screens, the entrance, and the ways out.
struct Visit_Path {
  const char* golden;
  std::string lord_fields;  // of the player, Tess (see Tess)
  std::string keys;
  std::uint64_t seed = 1;
  void (*setup)(Visit_Setup&) = nullptr;
  // The files the visit starts from: the module's records, a title screen, an OUT file.
  void (*prepare)(Visit_Fixture&) = nullptr;
};

void Expect_Visits_Match_Goldens(std::span<const Visit_Path> paths);

// An event behind a check that may turn the player away, as the menu runs them.
template <bool (*Check)(Session&), void (*Event)(Session&)>
void Checked(Session& session) {
  if (Check(session)) Event(session);
}

// Set-ups many paths share.
inline void With_Fairy(Visit_Setup& setup) {
  setup.info.fairy = true;
}
inline void Under_Protection(Session& session) {
  Lair(session).Conan_Paid_Earlier = true;
  session.player.set_Conan_Paid(true);
}

}  // namespace murk::test
