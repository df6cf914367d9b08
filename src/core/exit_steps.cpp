/*
 * Runs a mode to its end, turns whatever exception ended it into an exit code, then runs the
 * farewell and the host's exit step in that order. Each step has its own handlers, so a failure in
 * one still lets the next run. Last, the session's records are compared with their copies of what
 * is on disk, and differences go to the sysop's log.
 */
#include "core/exit_steps.hpp"

#include <exception>

#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"
#include "text/program_end.hpp"

namespace murk {

void Exit_Farewell(Session& session) {
  if (!session.module_mode) return;
  // Stored before the farewell and its pause, so a caller who hangs up during them has the changes
  // on disk already.
  if (session.lord_loaded) Store_Lord_Player(session);
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "   `0Returning to `@Legend of the Red Dragon.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "   `%Thanks for using my `0Murkhollow `@LORD IGM.");
  Door_Blank_Lines(door, 1);
  session.door.Door_Delay(1500);
}

namespace {

// A failed file operation: one clear line for the caller (or the sysop) and the sysop's log.
void Report_Error(Session& session, const std::string& line) {
  session.log.Line(line);
  // The log already has the line; with the caller gone there is no screen to write it to.
  if (session.door.Carrier_Lost()) return;
  session.door.Write_Line("");
  session.door.Foreground(12);
  session.door.Write_Line(line);
  session.door.Foreground(7);
  session.door.Flush();
}

// What the visit changed and could not store, because the end gave up waiting for a lock (or a
// write failed): a line each for the sysop, naming the file, the record and the player.
void Tell_What_Was_Not_Stored(Session& session) {
  if (!session.module_mode) return;
  // A successful store sets both copies to the stored record, so a difference here is a change
  // that never reached the disk.
  if (session.lord_loaded && !(session.lord == session.lord_on_disk))
    session.log.Line("not stored: the visit's last changes to LORD player " +
                     std::to_string(session.info.PlayNum) + " (" +
                     Strip_Codes(session.lord.Name()) + ") in " +
                     Resolve_Path(session.paths.Lord_Players()));
  const Player_Record& player = session.player;
  if (player.Real_Name().empty()) return;  // no record of the player was made yet
  const std::string whose = player.Real_Name() + " (" + Strip_Codes(player.Lord_Name()) + ")";
  const std::string database = Resolve_Path(session.paths.Player_Db());
  // Without a disk copy there is nothing to compare with: the whole record counts as unsaved, and
  // no record number is named.
  if (!session.player_on_disk)
    session.log.Line("not stored: the new record of " + whose + " in " + database);
  else if (!(player == *session.player_on_disk))
    session.log.Line("not stored: the visit's last changes to record " +
                     std::to_string(session.player_index) + " of " + database + ", " + whose);
}

}  // namespace

int Run_With_Exit_Steps(Session& session, const std::function<void(Session&)>& mode) {
  int code = 0;
  std::string how;
  try {
    mode(session);
    // A mode that simply returns is ended here, so it leaves through the same Program_End handler
    // as one that stopped midway.
    session.door.End_Program(0);
  } catch (const Program_End& end) {
    code = end.code;
    how = session.door.End_Reason();
  } catch (const Io_Error& error) {
    code = error.run_time_code();
    how = "run-time error " + std::to_string(code);
    Report_Error(session, error.what());
  } catch (const std::exception& error) {
    code = 1;
    how = "an internal error";
    Report_Error(session, std::string("Internal error: ") + error.what());
  }
  session.door.Begin_Exit_Steps();
  for (auto step : {&Exit_Farewell, &Host_Exit}) {
    try {
      step(session);
    } catch (const Program_End&) {
    } catch (const Io_Error& error) {
      // The first failure decides the code: after a mode ended with 2, a step's error 5 is
      // reported but 2 is returned; after 0 it becomes 5.
      if (code == 0) code = error.run_time_code();
      Report_Error(session, error.what());
    } catch (const std::exception& error) {
      if (code == 0) code = 1;
      Report_Error(session, std::string("Internal error: ") + error.what());
    }
  }
  session.door.Flush();
  // Compared only after both steps, since each of them may still store the LORD record.
  Tell_What_Was_Not_Stored(session);
  if (session.module_mode)
    session.log.Note("visit ended" + (how.empty() ? std::string() : " (" + how + ")") +
                     ", exit code " + std::to_string(code));
  return code;
}

}  // namespace murk
