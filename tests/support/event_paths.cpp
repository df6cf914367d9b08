#include "support/event_paths.hpp"

#include <gtest/gtest.h>

#include "support/visit_run.hpp"

namespace murk::test {

void Expect_Paths_Match_Goldens(std::span<const Event_Path> paths) {
  for (const Event_Path& path : paths) {
    SCOPED_TRACE(path.golden);
    Visit_Setup setup{.players = Tess(path.lord_fields),
                      .module_fields = path.module_fields,
                      .seed = path.seed,
                      .keys = path.keys};
    if (path.setup) path.setup(setup);
    Lair_Visit visit(std::move(setup));
    if (path.visit) path.visit(visit.session);
    visit.Note_Waits();
    visit.Run(path.run);
    // What an event printed last is sent with the next prompt of the menu.
    visit.door.Flush();
    EXPECT_EQ(visit.Script().Keys_Left(), 0u) << "keys left unread: the path ended early";
    // The Windows build has no terminal emulator: there the paths are played through, and the
    // screens compared by the Linux build only.
#ifndef MURK_NO_TERMINAL_EMULATOR
    Expect_Screens_Match_Golden(visit.Screens_Seen(), path.golden);
#endif
  }
}

void Expect_Visits_Match_Goldens(std::span<const Visit_Path> paths) {
  for (const Visit_Path& path : paths) {
    SCOPED_TRACE(path.golden);
    Visit_Setup setup{.players = Tess(path.lord_fields), .seed = path.seed, .keys = path.keys};
    if (path.setup) path.setup(setup);
    Visit_Fixture visit(std::move(setup));
    if (path.prepare) path.prepare(visit);
    visit.Note_Waits();
    Run_Visit(visit);
    EXPECT_EQ(visit.Script().Keys_Left(), 0u) << "keys left unread: the path ended early";
#ifndef MURK_NO_TERMINAL_EMULATOR
    Expect_Screens_Match_Golden(visit.Screens_Seen(), path.golden);
#endif
  }
}

}  // namespace murk::test
