#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/accounts.hpp"
#include "sysop/sysop_context.hpp"

// CHECK: an installation looked at as a node sees it, one line per check, each either right or
// the fault with its fix. INSTALL and CONFIG end with it.
namespace murk {

struct Check_Line {
  bool ok = true;
  std::string text;  // what was found right, or the fault and its fix
};

struct Check_Report {
  std::string user;  // whose access was checked
  std::string module_dir;
  std::vector<Check_Line> lines;

  int Faults() const;
  // The report as CHECK prints it: a heading, "ok     ..." and "FAULT  ..." lines, and a summary.
  std::string Text() const;
  // A few lines for a message box (255 characters at most).
  std::string Summary() const;
};

// Checks the installation of `program` (the program as LORD's entry is to name it: the module
// directory is its directory) with this process's own access. `share_dir` is where an installed
// program finds the title screen it shipped with ("" for none).
Check_Report Check_Installation(const std::string& program, const std::string& share_dir);
// The same with `account`'s access, checked by a child process that has taken the account on
// (root only, unless it is this process's own).
Check_Report Check_Installation_As(const Account& account, const std::string& program,
                                   const std::string& share_dir);

// The nodes' user for an installation: the owner of the LORD directory its MURKHOL3.DAT names, or
// of the module directory when there is none.
Account Nodes_User_Of(const std::string& program);

// `murkhol3 CHECK [--as USER]`: prints the report on `out` and returns the exit code (0 all
// passed, 1 a fault, 64 a command line that cannot be run, told on `errors`). `notes` gets the
// lines for the sysop's log: the faults, or that every check passed.
int Check_Command(const std::string& program, const std::string& share_dir,
                  const std::vector<std::string>& options, std::ostream& out, std::ostream& errors,
                  std::vector<std::string>* notes);
// The log's lines for a report.
std::vector<std::string> Check_Notes(const Check_Report& report);

// How INSTALL and CONFIG end: CHECK of what they set up, with the access of the nodes' user when
// root runs them. A box sums it up (a warning when a check found a fault); the scripted form
// prints the whole report once the command is over; its faults are noted for the log.
void Check_At_The_End(Sysop_Context& context);

}  // namespace murk
