/*
 * Maps a command word to Install, Configure or Uninstall, each run only when its box returns
 * Choice_Ok; any other word shows no box and does nothing. Run_Sysop_Command adds the clean-up
 * that must follow a removal.
 */
#include "sysop/sysop_command.hpp"

#include "core/session.hpp"
#include "sysop/configure.hpp"
#include "sysop/install.hpp"
#include "sysop/uninstall.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {

std::string Program_Title() {
  return std::string("`!") + Program_Name + "`0" + Version_Text;
}

void Sysop_Command(Sysop_Context& context, const std::string& command) {
  Dialogs& dialogs = context.dialogs;
  // The boxes get the title without its codes, while Install is handed the coded form.
  const std::string plain_title = Strip_Codes(Program_Title());
  const std::string word = Upper_Copy(command);
  if (word == "INSTALL") {
    if (dialogs.Dialog_Ok_Cancel(" M.U.R.K. Install: ",
                                 "Okay to install " + plain_title + " IGM?") == Choice_Ok)
      Install(context, Program_Title());
  } else if (word == "CONFIG") {
    context.screen.Clear_Screen();
    if (dialogs.Dialog_Ok_Cancel(" M.U.R.K. Re-Configure: ",
                                 "Okay to reconfigure " + plain_title + " IGM?") == Choice_Ok)
      Configure(context);
  } else if (word == "REMOVE") {
    context.screen.Clear_Screen();
    if (dialogs.Dialog_Ok_Cancel("M.U.R.K. Un-Install: ",
                                 "Okay to remove " + plain_title + " IGM?") == Choice_Ok)
      Uninstall(context, context.Program_Path());
  }
}

void Run_Sysop_Command(Sysop_Context& context, const std::string& command) {
  Sysop_Command(context, command);
  // Reached after a cancelled REMOVE too; Removal_Done is still false then, and the clean-up does
  // nothing without it.
  if (Upper_Copy(command) == "REMOVE") Clean_Up_Data_Files(context);
}

}  // namespace murk
