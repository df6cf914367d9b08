#include "core/session.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.hpp"

#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

// How long a wait that begins after the end's allowance is spent may still take.
constexpr std::int64_t End_Lock_Grace_Ms = 250;

}  // namespace

void Watch_Lock_Waits(Session& session, const Signal_Watch& signals) {
  if (session.settings.stale_lock_ms) session.locks.stale_ms = *session.settings.stale_lock_ms;
  // After the host's request to end (or the caller's hang-up), the waits of the program's last
  // steps together wait no longer than the end's allowance: what the caller did last is stored if
  // its lock comes free in that time, and the program ends before the host kills it. A wait that
  // begins once the allowance is spent is granted a moment of its own, for a lock another node
  // holds only briefly.
  auto end_seen = std::make_shared<std::optional<std::int64_t>>();
  session.locks.check = [&session, &signals, end_seen](const Lock_Waiting& wait) {
    if (!signals.Terminating() && !session.door.Connection_Gone()) return;
    const std::int64_t now = session.locks.now ? session.locks.now() : Monotonic_Ms();
    if (!*end_seen) *end_seen = now;
    const std::int64_t until = std::max(**end_seen + session.settings.end_lock_wait_ms,
                                        wait.started_ms + End_Lock_Grace_Ms);
    if (now < until) return;
    session.log.Line("asked to end, gave up waiting for " + std::string(wait.lock_path) +
                     ", which another process keeps, after " +
                     std::to_string(now - wait.started_ms) +
                     " ms: what the visit was doing with its file is left undone");
    throw Program_End{0};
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
