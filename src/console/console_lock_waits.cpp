/*
 * Points the callbacks of a Lock_Context at the console, so that a lock wait can end the program,
 * refresh the screen and show a notice window.
 */
#include "console/console_lock_waits.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "text/program_end.hpp"

namespace murk {

// The callbacks keep references, so `console` and `signals` must outlive their use.
void Watch_Console_Lock_Waits(Lock_Context& locks, Console_Screen& console,
                              const Signal_Watch& signals) {
  locks.report = [](std::string_view) {};  // standard error is the screen
  locks.check = [&console, &signals](const Lock_Waiting&) {
    if (signals.Terminating()) throw Program_End{Console_Screen::Interrupted_Exit_Code};
    console.Door_Delay(0);  // a wait of no length: the screen shows what was drawn
  };
  // Shared by the two callbacks below: busy puts the window in, busy_over empties it, which closes
  // the window.
  auto notice = std::make_shared<std::unique_ptr<Console_Window>>();
  locks.busy = [&console, notice](const Lock_Busy& busy) {
    const std::string holder = Lock_Holder_Words(busy);
    *notice = console.Open_Window(1, Console_Screen::Rows, Console_Screen::Columns, 1, {15, 4});
    (*notice)->Put(0, 1,
                   "Waiting for " + holder + " to let go of " + Name_Of(busy.lock_path) + " ...",
                   {15, 4});
    console.Door_Delay(0);
  };
  locks.busy_over = [notice] { notice->reset(); };
}

}  // namespace murk
