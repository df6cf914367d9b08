/*
 * Examines an installation of the module as one user account sees it, and gathers each finding as
 * a right line or a fault in a Check_Report. Check_Installation runs the single checks in a fixed
 * order; the settings read from MURKHOL3.DAT give LORD's directory, so the checks that need it are
 * left out when those settings are refused. Check_Installation_As does the same work under a
 * chosen account and brings the report back as text through encode and decode. The CHECK command
 * and the check at the end of the sysop's work both take that path, then turn the report into a
 * full text, a short summary or notes.
 */
#include "sysop/check.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

#include "common/file_limits.hpp"
#include "common/igm_config.hpp"
#include "common/lock_file.hpp"
#include "common/sysop_log.hpp"
#include "core/wake_up_command.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "sysop/install.hpp"
#include "sysop/sysop_files.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

namespace fs = std::filesystem;

// The files a node writes in the module directory and in LORD's, when they are there (a node
// makes the others, which the directory's own check covers).
constexpr const char* Module_Files[] = {"MURKPLAY.DAT", "MURKBACK.DAT", "MURKTIME.DAT",
                                        "MURKTALK.TXT", "MK-TRIM.TXT",  "MK-USAGE.TXT",
                                        "MURKHOL3.DAT", "LAIRTEMP.$$$", Log_File_Name};
// Fixed names only: Check_Installation adds the INFO.* and OUT.* files it finds in LORD's
// directory, since their endings vary.
constexpr const char* Lord_Files[] = {"PLAYER.DAT", "LOGNOW.TXT", "GARDEN.TXT"};

// Appends to a report it does not own, so the report must outlive it; the order of the calls is
// the order of the lines the user reads.
class Checks {
 public:
  explicit Checks(Check_Report& report) : report_(report) {}
  void Ok(std::string text) { report_.lines.push_back({true, std::move(text)}); }
  void Fault(std::string text) { report_.lines.push_back({false, std::move(text)}); }

 private:
  Check_Report& report_;
};

// The error_code form makes a missing or unreachable path a plain false; the other form would
// throw out of the check.
bool is_directory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The lines of MURKHOL3.DAT as the module reads them, or the fault that keeps it from doing so.
std::optional<Igm_Config> check_config(Checks& checks, const std::string& module_dir) {
  const std::string path = Resolve_Path(module_dir + "MURKHOL3.DAT");
  // An absent file and an unreadable one are told apart: the first leaves this empty and leads to
  // the advice to install, the second throws, and the error's own text becomes the fault.
  std::optional<std::string> content;
  try {
    content = Read_File_If_Present(path, Config_File_Limit);
  } catch (const Io_Error& error) {
    checks.Fault(std::string(error.what()));
    return std::nullopt;
  }
  if (!content) {
    checks.Fault("no MURKHOL3.DAT in " + module_dir + "; fix: murkhol3 INSTALL");
    return std::nullopt;
  }
  const std::vector<std::string> lines = Split_Lines(*content, content->size());
  // Holds the first fault found, worded to follow the file's path in a sentence. The later tests
  // run only while it is empty, so their order decides which fault is named.
  std::string fault;
  if (lines.size() < 7) fault = "holds " + std::to_string(lines.size()) + " of its 7 lines";
  // Looks at the first seven lines only and lets a tab pass. The cast matters where char is
  // signed: a byte such as 0x82 would be negative there, below 0x20, and an accented letter would
  // count as a control character.
  for (std::size_t n = 0; n < lines.size() && n < 7 && fault.empty(); ++n)
    for (const char c : lines[n])
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f')
        fault = "line " + std::to_string(n + 1) + " holds a control character";
  const Igm_Config config = Parse_Igm_Config(*content);
  if (fault.empty() && (config.Lord_Path.empty() || config.Igm_Path.empty()))
    fault = "names no directory on line " + std::string(config.Lord_Path.empty() ? "1" : "2");
  // Both ends are allowed: 0 and 10 pass, -1 and 11 are faults.
  if (fault.empty() && (config.Visits_Per_Day < 0 || config.Visits_Per_Day > 10 ||
                        config.Wishes_Per_Day < 0 || config.Wishes_Per_Day > 10))
    fault = "holds a daily limit outside 0 to 10";
  if (fault.empty() && !Same_Directory(Add_Backslash(config.Igm_Path), module_dir))
    fault = "names the module directory " + config.Igm_Path + " on line 2, not " + module_dir;
  if (!fault.empty()) {
    checks.Fault(path + " " + fault +
                 "; fix: murkhol3 CONFIG, or murkhol3 INSTALL to write it anew");
    return std::nullopt;
  }
  checks.Ok(path + ": 7 lines, " + std::to_string(config.Visits_Per_Day) + " visits and " +
            std::to_string(config.Wishes_Per_Day) + " wishes a day");
  return config;
}

// Adds exactly one line. The name is judged before the disk is, so a directory whose name LORD
// cannot run is reported for that even when LORD.EXE is in it.
void check_lord_dir(Checks& checks, const std::string& lord_dir) {
  if (!Lord_Could_Run(lord_dir))
    checks.Fault("LORD's directory " + lord_dir +
                 " holds a blank or a '*', which LORD cannot run; fix: a symbolic link without "
                 "blanks, on line 1 of MURKHOL3.DAT");
  else if (!is_directory(lord_dir) || !Holds_Lord(lord_dir))
    checks.Fault("LORD's directory " + lord_dir +
                 " holds no LORD.EXE; fix: LORD's directory on line 1 of MURKHOL3.DAT");
  else
    checks.Ok("LORD's directory " + lord_dir + " holds LORD.EXE");
}

// The entry's first word must be this program, as LORD starts it: the module keeps its files in
// that program's directory.
void check_entry(Checks& checks, const std::string& program, const std::string& lord_dir) {
  // The name is simply appended, so lord_dir must come with its closing separator;
  // Check_Installation adds it. The same holds for the directories given to the other checks.
  const std::string menu = lord_dir + "3RDPARTY.DAT";
  std::vector<std::string> lines;
  try {
    // Asked before reading, so that a missing menu gets advice on the fix instead of a bare read
    // error.
    if (!File_Exists(menu)) {
      checks.Fault("no 3RDPARTY.DAT in " + lord_dir + "; fix: murkhol3 INSTALL");
      return;
    }
    const std::string content = Read_File(Resolve_Path(menu), Third_Party_Limit);
    lines = Split_Lines(content, content.size());
  } catch (const Io_Error& error) {
    checks.Fault(std::string(error.what()));
    return;
  }
  // Serves the hint in the fault text only; whether an entry is right is decided by
  // Starts_This_Program.
  const std::string name = Upper_Copy(Name_Of(program));
  std::string other;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // An entry behind a ';' does not count, neither as the right one nor for the hint.
    if (!lines[n].empty() && lines[n].front() == ';') continue;
    if (Starts_This_Program(lines[n], program, lord_dir)) {
      checks.Ok(menu + " line " + std::to_string(n + 1) + " starts " + program);
      return;
    }
    if (other.empty() && Upper_Copy(lines[n]).find(name) != std::string::npos)
      other = " (line " + std::to_string(n + 1) +
              " starts another program: " + lines[n].substr(0, lines[n].find(' ')) + ")";
  }
  checks.Fault(menu + " holds no entry that starts " + program + other +
               "; fix: murkhol3 INSTALL through this program, or make that line start with it");
}

// Reports the first reason only, the blank or '*' before the length. A line of exactly
// Out_File_Line_Max characters still fits.
void check_wake_up_line(Checks& checks, const std::string& program, const std::string& lord_dir) {
  const std::string line = Wake_Up_Command(program, lord_dir);
  if (!Lord_Could_Run(program))
    checks.Fault("the wake-up line \"" + line +
                 "\" holds a blank or a '*', which LORD cannot run; fix: start the module "
                 "through a symbolic link without blanks");
  else if (line.size() > Out_File_Line_Max)
    checks.Fault("the wake-up line is " + std::to_string(line.size()) +
                 " characters long, LORD keeps " + std::to_string(Out_File_Line_Max) +
                 "; fix: shorter paths, or a symbolic link with a short name");
  else
    checks.Ok("the wake-up line holds " + std::to_string(line.size()) + " of LORD's " +
              std::to_string(Out_File_Line_Max) + " characters, without blanks");
}

// The folder, the files a node writes there and the lock folder with its files.
void check_writes(Checks& checks, const std::string& user, const std::string& dir,
                  const std::vector<std::string>& names) {
  // The directory itself comes first, so the list is never empty and the count further down can
  // leave it out by taking one away.
  std::vector<std::string> paths = {dir};
  const std::string gates = dir + Gate_Folder + "/";
  if (is_directory(gates)) {
    paths.push_back(gates);
    // The lock files are taken from the folder's listing, so whatever lies there is tested without
    // a list of names to keep up.
    for (const std::string& name : Directory_Names(gates))
      paths.push_back(gates + name);
  }
  for (const std::string& name : names)
    if (File_Exists(dir + name)) paths.push_back(Resolve_Path(dir + name));
  // A set, so that an owner of many files is named once in the closing line.
  std::set<std::string> owners;
  bool faults = false;
  for (const std::string& path : paths) {
    // The loop goes on after a fault, so one run names each path that needs mending.
    if (const std::optional<std::string> fault = Write_Fault(path)) {
      checks.Fault(user + " may not write " + path + ": " + *fault);
      faults = true;
    } else if (const std::optional<Account> owner = Owner_Account(path)) {
      owners.insert(owner->Owner_Text());
    }
  }
  // The single line of success stands for all the paths together, so one fault is enough to
  // withhold it.
  if (faults) return;
  std::string owned;
  for (const std::string& owner : owners)
    owned += (owned.empty() ? "" : ", ") + owner;
  // The directory is named by itself in the text. With the directory, the lock folder and two
  // files there are 4 paths, and the line says "the 3 files and folders".
  const std::size_t more = paths.size() - 1;
  std::string also;
  if (more == 1) also = " and the file or folder a node writes there";
  if (more > 1)
    also = " and the " + std::to_string(more) + " files and folders a node writes there";
  checks.Ok(user + " may write " + dir + also + ", owned by " + owned);
}

// The module directory's copy goes before the shared one, and the first copy found settles the
// matter: if it cannot be read, the shared one is not tried. An empty directory name is passed
// over.
void check_title_screen(Checks& checks, const std::string& module_dir,
                        const std::string& share_dir) {
  for (const std::string& dir : {module_dir, share_dir}) {
    if (dir.empty() || !File_Exists(dir + "MURKHOL3.ANS")) continue;
    const std::string path = Resolve_Path(dir + "MURKHOL3.ANS");
    // Actually reading a little of the file shows whether this user can open it, which its mere
    // presence does not.
    try {
      (void)Read_File_Part(path, 1);
      checks.Ok("the title screen " + path);
    } catch (const Io_Error& error) {
      checks.Fault(std::string(error.what()) + "; fix: chmod a+r " + path);
    }
    return;
  }
  checks.Fault("no title screen MURKHOL3.ANS; fix: copy MURKHOL3.ANS into " + module_dir);
}

// The log need not exist yet: when no size can be had, the line says that the first visit makes
// it.
void check_log(Checks& checks, const std::string& module_dir) {
  const std::string path = Resolve_Path(module_dir + Log_File_Name);
  if (const std::optional<std::string> fault = Write_Fault(path)) {
    checks.Fault("the log " + path + " cannot be written: " + *fault);
    return;
  }
  const std::optional<std::uint64_t> size = Plain_File_Size(path);
  checks.Ok("the log " + path +
            (size ? " (" + std::to_string(*size) + " bytes)" : " is made at the first visit"));
}

// The report from a child process, line by line: the user, then each check as '1' (right) or '0'
// (a fault) and its text.
std::string encode(const Check_Report& report) {
  // Line breaks separate the entries, so the user's name and the texts must hold none. A right
  // line "x" travels as "1x", a fault as "0x". The module directory is not sent; decode gets it
  // from its caller.
  std::string text = report.user + "\n";
  for (const Check_Line& line : report.lines)
    text += (line.ok ? "1" : "0") + line.text + "\n";
  return text;
}

// Must mirror encode: the first line is the user, and the first character of each later one is its
// mark.
Check_Report decode(const std::string& text, const std::string& module_dir) {
  Check_Report report;
  report.module_dir = module_dir;
  std::vector<std::string> lines = Split_Lines(text, text.size());
  if (lines.empty()) return report;
  report.user = lines.front();
  // Empty lines are skipped because they have no mark to read; front() on an empty string is
  // undefined.
  for (std::size_t n = 1; n < lines.size(); ++n)
    if (!lines[n].empty()) report.lines.push_back({lines[n].front() == '1', lines[n].substr(1)});
  return report;
}

}  // namespace

// Callers take 0 as the sign that the installation passed.
int Check_Report::Faults() const {
  int faults = 0;
  for (const Check_Line& line : lines)
    faults += line.ok ? 0 : 1;
  return faults;
}

// The check lines can quote file names and words out of 3RDPARTY.DAT, so each goes through
// Harmless_Text before it is shown.
std::string Check_Report::Text() const {
  std::string text = "murkhol3 CHECK of " + module_dir + " as " + user + "\n";
  for (const Check_Line& line : lines)
    text += (line.ok ? "  ok     " : "  FAULT  ") + Harmless_Text(line.text) + "\n";
  const int faults = Faults();
  text += faults == 0 ? "murkhol3 CHECK: all " + std::to_string(lines.size()) + " checks passed\n"
                      : "murkhol3 CHECK: " + std::to_string(faults) + " of " +
                            std::to_string(lines.size()) + " checks found a fault\n";
  return text;
}

std::string Check_Report::Summary() const {
  const int faults = Faults();
  if (faults == 0)
    return "All " + std::to_string(lines.size()) + " checks of the installation passed, |as " +
           user + " sees it.";
  std::string first;
  for (const Check_Line& line : lines)
    if (!line.ok && first.empty()) first = line.text;
  // The cut to 200 characters comes before the last sentence is added, so a long first fault
  // cannot push out the pointer to the full list.
  return (std::to_string(faults) + " of " + std::to_string(lines.size()) +
          " checks found a fault, as " + user + " sees it: ||" + first)
             .substr(0, 200) +
         " ||murkhol3 CHECK lists them with their fixes.";
}

// Judges with the rights of the account the process runs under at the moment; to check for someone
// else, go through Check_Installation_As.
Check_Report Check_Installation(const std::string& program, const std::string& share_dir) {
  Check_Report report;
  report.user = Current_Account().name;
  report.module_dir = Directory_Of(program);
  Checks checks(report);
  const std::string& module_dir = report.module_dir;
  // Ends the report with this one fault, since the other checks suppose a directory in which the
  // module keeps its files.
  if (Is_System_Folder(module_dir)) {
    checks.Fault(module_dir +
                 " is a system folder, where the module keeps no files; fix: start it, and "
                 "CHECK, through its link in the door directory (murkhol3 INSTALL makes one)");
    return report;
  }
  if (May_Run(program))
    checks.Ok(report.user + " may run " + program);
  else
    checks.Fault(report.user + " may not run " + program +
                 "; fix: a program this user may run, such as a link to /usr/bin/murkhol3");
  const std::optional<Igm_Config> config = check_config(checks, module_dir);
  if (config) {
    const std::string lord_dir = Add_Backslash(config->Lord_Path);
    check_lord_dir(checks, lord_dir);
    check_entry(checks, program, lord_dir);
    check_wake_up_line(checks, program, lord_dir);
    std::vector<std::string> lord_files(std::begin(Lord_Files), std::end(Lord_Files));
    for (const std::string& name : Directory_Names(lord_dir)) {
      // Compared in upper case but kept as spelled on disk: "out.3" matches "OUT." and is handed
      // on as "out.3".
      const std::string upper = Upper_Copy(name);
      if (upper.starts_with("INFO.") || upper.starts_with("OUT.")) lord_files.push_back(name);
    }
    check_writes(checks, report.user, lord_dir, lord_files);
  }
  // From here on nothing depends on the settings, so these checks run even when MURKHOL3.DAT was
  // refused.
  check_writes(checks, report.user, module_dir,
               std::vector<std::string>(std::begin(Module_Files), std::end(Module_Files)));
  check_title_screen(checks, module_dir, share_dir);
  check_log(checks, module_dir);
  return report;
}

// The report is made under the account and encoded there, then decoded here. What Run_As_Account
// throws passes through; both callers catch it and tell the user.
Check_Report Check_Installation_As(const Account& account, const std::string& program,
                                   const std::string& share_dir) {
  return decode(
      Run_As_Account(account, [&] { return encode(Check_Installation(program, share_dir)); }),
      Directory_Of(program));
}

// Tries the owner of LORD's directory, then the owner of the module directory, then the current
// account. A missing MURKHOL3.DAT or an owner that cannot be found moves on to the next choice
// just as a read error does.
Account Nodes_User_Of(const std::string& program) {
  const std::string module_dir = Directory_Of(program);
  try {
    if (const std::optional<std::string> content =
            Read_File_If_Present(module_dir + "MURKHOL3.DAT", Config_File_Limit))
      if (const std::optional<Account> owner =
              Owner_Account(Add_Backslash(Parse_Igm_Config(*content).Lord_Path)))
        return *owner;
  } catch (const Io_Error&) {
    // Unreadable: the module directory's owner is the next best guess.
  }
  return Owner_Account(module_dir).value_or(Current_Account());
}

// Gives one note for each fault, or a single note that all passed, so the result is never empty.
std::vector<std::string> Check_Notes(const Check_Report& report) {
  std::vector<std::string> notes;
  for (const Check_Line& line : report.lines)
    if (!line.ok) notes.push_back("as " + report.user + ": FAULT " + line.text);
  if (notes.empty())
    notes.push_back("as " + report.user + ": all " + std::to_string(report.lines.size()) +
                    " checks passed");
  return notes;
}

void Check_At_The_End(Sysop_Context& context) {
  const std::string program = context.Program_Path();
  Account account = Current_Account();
  // Root may write anything, so a check as root would miss the faults the nodes run into.
  if (account.Is_Root()) account = Nodes_User_Of(program);
  const std::string title = " MURKHOL3 CHECK: ";
  Check_Report report;
  try {
    report = Check_Installation_As(account, program, context.share_dir);
  } catch (const std::exception& error) {
    // Leaves before the closing text and the notes are touched, as there is no report to put in
    // them.
    context.Alert(title, std::string("The installation could not be checked: |") + error.what());
    return;
  }
  if (report.Faults() == 0)
    context.dialogs.Dialog_Message(title, report.Summary());
  else
    context.Alert(title, report.Summary());
  // The dialog names the first fault at most; the full list follows in the closing text.
  context.closing_text += report.Text();
  for (const std::string& note : Check_Notes(report))
    context.notes.push_back("CHECK " + note);
}

// Returns 0 when no check found a fault, 1 when one did, 64 for wrong options or a refused user,
// and 70 when the check could not be carried out. The notes may be null, and are filled only once
// a report exists.
int Check_Command(const std::string& program, const std::string& share_dir,
                  const std::vector<std::string>& options, std::ostream& out, std::ostream& errors,
                  std::vector<std::string>* notes) {
  std::optional<std::string> as;
  for (std::size_t n = 0; n < options.size(); ++n) {
    // A second --as, in either form, and a --as with no name after it both fall through to the
    // error below.
    if (options[n] == "--as" && n + 1 < options.size() && !as) {
      as = options[++n];
    } else if (options[n].starts_with("--as=") && !as) {
      as = options[n].substr(5);
    } else {
      errors << "murkhol3 CHECK: it takes --as USER only, not \"" << options[n] << "\"\n";
      return 64;
    }
  }
  const Account me = Current_Account();
  Account account = me;
  if (as) {
    const std::optional<Account> found = Find_Account(*as);
    if (!found) {
      errors << "murkhol3 CHECK: --as " << *as << ": no such user\n";
      return 64;
    }
    // Users are compared by number, so anyone may name their own account without being root.
    if (found->uid != me.uid && !me.Is_Root()) {
      errors << "murkhol3 CHECK: --as " << *as << ": only root may check as another user\n";
      return 64;
    }
    account = *found;
  }
  Check_Report report;
  try {
    report = Check_Installation_As(account, program, share_dir);
  } catch (const std::exception& error) {
    errors << "murkhol3 CHECK: " << error.what() << "\n";
    return 70;
  }
  out << report.Text();
  if (notes != nullptr) *notes = Check_Notes(report);
  // Said only when root gave no --as: someone who asked for root by name gets the report without
  // the hint.
  if (account.Is_Root() && !as) {
    const Account nodes = Nodes_User_Of(program);
    if (!nodes.Is_Root())
      out << "(checked as root, who may write anything: the nodes run as " << nodes.name
          << ", LORD's owner; murkhol3 CHECK --as " << nodes.name << " checks that)\n";
  }
  return report.Faults() == 0 ? 0 : 1;
}

}  // namespace murk
