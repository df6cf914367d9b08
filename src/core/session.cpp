#include "core/session.hpp"

#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {

void Watch_Lock_Waits(Session& session, const Signal_Watch& signals) {
  if (session.settings.stale_lock_ms) session.locks.stale_ms = *session.settings.stale_lock_ms;
  session.locks.check = [&session, &signals](const Lock_Waiting&) {
    if (signals.Terminating() && !session.door.Ending()) throw Program_End{0};
  };
  // The lock layer's lines go to the sysop's log (and to standard error where that is not the
  // caller's screen).
  session.locks.report = [&session](std::string_view line) { session.log.Line(line); };
  session.locks.busy = [&session](const Lock_Busy&) {
    if (session.door.Carrier_Lost()) return;
    Door_Print_Line(session.door, "  `!Another node is busy with this file; waiting ...");
    session.door.Flush();
  };
}

bool Session::Author_Sysop() const {
  return Upper_Copy(config.Sysop_Name) == Upper_Copy(settings.author_name);
}

void Session::Set_Class_Word() {
  switch (lord.Class()) {
    case 1:
      Class_Word = "warrior";
      break;
    case 2:
      Class_Word = "magician";
      break;
    case 3:
      Class_Word = "thief";
      break;
    default:
      break;
  }
}

}  // namespace murk
