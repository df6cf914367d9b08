#include "sysop/uninstall.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "sysop/configure.hpp"
#include "sysop/sysop_files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// OUT.0 to OUT.150 are the names the module ever writes.
constexpr int Last_Out_File = 150;

// Reads 3RDPARTY.DAT and writes it back without the module's entries under one hold of its lock,
// so a line another installer appends meanwhile is kept. A file without such an entry is left
// untouched.
void Remove_Entries(const Lock_Context& locks, const std::string& third_party,
                    const std::string& program_path, const std::string& lord_dir) {
  File_Lock lock = Lock_File(locks, third_party);
  // The whole file is written back: one larger than any real one is refused (Io_Error) and left
  // as it is, never written back cut short.
  std::string content = Read_File(third_party, Third_Party_Limit);
  // A DOS program's end-of-file mark is a Ctrl-Z that ends the file (perhaps padded out with more
  // of them or with NULs); a Ctrl-Z with text after it is text, and the lines after it stay.
  const std::size_t padding = content.find_last_not_of(std::string_view("\x1a\0", 2)) + 1;
  content.resize(std::min(content.size(), content.find('\x1a', padding)));
  const Text_Lines text = Split_Text_Lines(content);
  const std::vector<std::string> kept = Lines_Without_Entries(text.lines, program_path, lord_dir);
  if (kept.size() != text.lines.size())
    Replace_File(third_party, Join_Text_Lines(kept, text.line_end));
}

// The module writes its name in double quotes into the first line of its OUT files; the visit
// counts sleepers by the same mark.
bool Written_By_Module(const std::string& first_line) {
  return Upper_Copy(Strip_Codes(first_line)).find("\"MURKHOLLOW\"") != std::string::npos;
}

// One of the clean-up's questions; Yes deletes the files (every spelling of each name) and tells
// so, No tells that they stay.
void Offer_Deletion(Sysop_Context& context, const std::string& title, const std::string& question,
                    const std::vector<std::string>& files, const std::string& result_title,
                    const std::string& deleted, const std::string& kept) {
  if (context.dialogs.Dialog_Yes_No(title, question) != Choice_Yes) {
    context.dialogs.Dialog_Message(result_title, kept);
    return;
  }
  for (const std::string& file : files)
    for (const std::string& spelling : All_Spellings(file)) {
      Delete_If_Present(spelling);
      context.notes.push_back("deleted " + spelling);
    }
  context.dialogs.Dialog_Message(result_title, deleted);
}

// The folder the module's locks keep their permanent files in goes with the module's last files
// in `dir`; the sysop is told when it stays (a node still runs, say).
void Remove_Locks_Folder(Sysop_Context& context, const std::string& dir) {
  const std::string left = Remove_Lock_Folder(dir);
  if (!left.empty())
    context.Alert(" MURKHOL3 CLEANUP: ",
                  "The lock folder " + dir + Gate_Folder + " was left in place: " + left + ".");
}

}  // namespace

std::vector<std::string> Lines_Without_Entries(const std::vector<std::string>& lines,
                                               const std::string& program_path,
                                               const std::string& lord_dir) {
  std::vector<std::string> kept;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (Starts_This_Program(lines[n], program_path, lord_dir)) {
      ++n;  // and the entry's menu name
      continue;
    }
    kept.push_back(lines[n]);
  }
  return kept;
}

void Uninstall(Sysop_Context& context, const std::string& program_path) {
  Dialogs& dialogs = context.dialogs;
  context.config_file = context.program_dir + "MURKHOL3.DAT";
  if (!File_Exists(context.config_file)) {
    context.Alert(" MURKHOL3 UNINSTALL ERROR #1: ",
                  "Unable to find IGM config file!  Have you installed yet? ||Directory Path:  " +
                      context.program_dir + "|" + "Searched for file:  " + "MURKHOL3.DAT");
    End_Sysop_Command(context, 3000, Exit_Not_Installed);
  }
  Sysop_Read_Config(context);
  Check_Configured_Directories(context, " MURKHOL3 UNINSTALL ERROR: ");
  context.lord_dir = Add_Backslash(context.config.Lord_Path);
  context.igm_dir = Add_Backslash(context.config.Igm_Path);
  context.Removal_Done = true;
  const std::string& lord_dir = context.lord_dir;

  const std::string third_party = lord_dir + "3RDPARTY.DAT";
  if (!File_Exists(third_party)) {
    dialogs.Dialog_Message(" MURKHOL3 UNINSTALL ERROR #2: ",
                           "Unable to find " + third_party + " file! ||" +
                               "Creating a new file in your LORD directory. |" +
                               "LORD Path used:  " + lord_dir);
    New_Third_Party_File(context, third_party);
  }
  // The whole file is read to take the entries out: one larger than any real one is refused now,
  // before anything is changed.
  Require_Within_Limit(third_party, Third_Party_Limit);
  Delete_If_Present(lord_dir + "3RDPARTY.CWI");
  const std::string copy_title = " MURKHOL3 UNINSTALL ERROR: ";
  Backup_Copy(context, copy_title, third_party, lord_dir + "3RDPARTY.CWR");
  Backup_Copy(context, copy_title, third_party, lord_dir + "3RDPARTY.BAK");
  Remove_Entries(context.locks, third_party, program_path, lord_dir);
  context.notes.push_back("took the entries of " + program_path + " out of " + third_party);

  const std::string news = lord_dir + "LOGNOW.TXT";
  if (!File_Exists(news)) {
    dialogs.Dialog_Message(" MURKHOL3 UNINSTALL ERROR #3:",
                           "Unable to find " + news + " file! ||" +
                               "Creating a new LORD Daily News file. |" +
                               "LORD Path used:  " + lord_dir);
    New_News_File(context, news);
  }
  Append_Line(context.locks, news,
              {" ", " `@Bad News`%!!  `#Alec McCour's `0Lair `%was destroyed by a forest ",
               " fire today`@!  `%Everyone there was killed by the `@Red Dragon `%who ",
               " `%caused the fire with his fiery breath.  There were a lot of ",
               " people crying over lost comrades in Town for many hours. ", Notice_Rule});
  context.notes.push_back("told the news in " + news);
  dialogs.Dialog_Message(" MURKHOL3 UNINSTALL SUCCESS: ",
                         "Un-Install Notice was added to LOGNOW.TXT file.");
  dialogs.Dialog_Message(" MURKHOL3 UNINSTALL: ",
                         "First stage of M.U.R.K. Un-Install is completed. ||Executing the IGM "
                         "Data Files Clean-up process next.");
}

void Clean_Up_Data_Files(Sysop_Context& context) {
  if (!context.Removal_Done) return;
  Dialogs& dialogs = context.dialogs;
  const std::string query = " MURKHOL3 CLEANUP QUERY: ";
  if (dialogs.Dialog_Yes_No(
          query,
          "Do you wish to SKIP deleting IGM data files? ||The data files used by the IGM are "
          "MURKEDIT.CFG, MURKPLAY.DAT, |MURKTALK.TXT, MURKTIME.DAT, MURKBACK.DAT, MK-USAGE.TXT, "
          "and MURKHOL3.DAT. ||Select YES to SKIP process, or NO to START deletions.") ==
      Choice_Yes) {
    dialogs.Dialog_Message(" MURKHOL3 ADVISORY: ",
                           "The IGM data files deletion process was SKIPPED as requested. "
                           "|Running OUT File Deletions process next in 2 seconds. ");
    context.screen.Door_Delay(2000);
  } else {
    const std::string& dir = context.igm_dir;
    const std::string database = dir + "MURKPLAY.DAT";
    Offer_Deletion(context, " MURKPLAY.DAT DELETION: ",
                   "Do you want to delete the IGM's Player Database File?", {database},
                   " MURKPLAY.DAT DELETION: ",
                   "The IGM's MURKPLAY.DAT file has been deleted. |Used file:  " + database + " |",
                   "Your MURKPLAY.DAT file was not deleted, as requested.");
    const std::string backup = dir + "MURKBACK.DAT";
    Offer_Deletion(context, " MURKBACK.DAT DELETION: ",
                   "Do you want to delete the IGM's Player Database File?", {backup},
                   " MURKBACK.DAT DELETION: ",
                   "The IGM's MURKBACK.DAT file has been deleted. |Used file:  " + backup + " |",
                   "Your MURKBACK.DAT file was not deleted, as requested.");
    const std::string time = dir + "MURKTIME.DAT";
    Offer_Deletion(context,
                   " MURKTIME.DAT DELETION: ", "Do you want to delete the Time/Date Usage File?",
                   {time}, " MURKTIME.DAT DELETION: ",
                   "The IGM's MURKTIME.DAT file has been deleted. |Used file:  " + time + " |",
                   "Your MURKTIME.DAT file was not deleted, as requested.");
    const std::string gossip = dir + "MURKTALK.TXT";
    Offer_Deletion(context,
                   " MURKTALK.TXT DELETION: ", "Do you want to delete the IGM Gossip File?",
                   {gossip, dir + "MK-TRIM.TXT"}, " MURKTALK.TXT DELETION: ",
                   "The IGM's MURKTALK.TXT file has been deleted. |Used file:  " + gossip + " |",
                   "Your MURKTALK.TXT file was not deleted, as requested.");
    const std::string usage = dir + "MK-USAGE.TXT";
    Offer_Deletion(context,
                   " MK-USAGE.TXT DELETION: ", "Do you want to delete the Usage Reports File?",
                   {usage}, " Usage Report DELETION: ",
                   "The IGM's MK-USAGE.TXT file has been deleted. |Used file:  " + usage + " |",
                   "Your MK-USAGE.TXT file was not deleted, as requested.");
    // The configuration the removal read, in the module's directory: a MURKHOL3.DAT in whatever
    // directory the sysop happens to be in may belong to another installation.
    const std::string& config = context.config_file;
    Offer_Deletion(context,
                   " MURKHOL3.DAT DELETION: ", "Do you want to delete the IGM Config File?",
                   {config}, " MURKHOL3.DAT DELETION: ",
                   "The IGM's MURKHOL3.DAT file has been deleted. |Used file:  " + config + " |",
                   "Your MURKHOL3.DAT file was not deleted, as requested.");
    const std::string editor = dir + "MURKEDIT.CFG";
    Offer_Deletion(context, " MURKEDIT.CFG DELETION: ",
                   "Do you want to delete the config file used by MURKEDIT.EXE?", {editor},
                   " MURKEDIT.CFG DELETION: ",
                   "The IGM's MURKEDIT.CFG file has been deleted.  |Used file:  " + editor,
                   "Your MURKEDIT.CFG file was not deleted, as requested.");
    Remove_Locks_Folder(context, dir);
  }

  if (dialogs.Dialog_Yes_No(
          query,
          "Do you wish to SKIP deleting IGM OUT files? ||If you intend to re-install the IGM "
          "immediately, then it is STRONGLY |advised that you leave the OUT files made by M.U.R.K. "
          "IGM alone. ||Select YES to SKIP process, or NO to START deletions.") == Choice_Yes) {
    dialogs.Dialog_Message(" MURKHOL3 ADVISORY: ",
                           "The OUT files deletion process was SKIPPED as requested. |This IGM's "
                           "Un-Install process is now completely finished. ||Exiting MURKHOL3 "
                           "REMOVE command in 3 seconds.");
    context.screen.Door_Delay(3000);
    return;
  }
  Delete_Out_Files(context);
  Remove_Locks_Folder(context, context.lord_dir);
  dialogs.Dialog_Message(" MURKHOL3 CLEANUP: ", "M.U.R.K. OUT Files Cleanup process is Completed.");
}

void Delete_Out_Files(Sysop_Context& context) {
  Terminal& screen = context.screen;
  // Plain lines: a path is no coded text.
  auto line = [&](const std::string& text) {
    screen.Foreground(11);
    screen.Write(text + "\r\n");
  };
  auto blank = [&] { line(" "); };
  const std::string& lord_dir = context.lord_dir;
  blank();
  line("  Murkhollow OUT Files Deletion Search: ");
  blank();
  line("  Searching for any OUT.? files needing to be removed ...");
  blank();
  line("    Scanning LORD Directory:  " + lord_dir);
  line("    Searching for OUT files created by M.U.R.K. IGM.");
  blank();
  const auto entries = List_Directory_Upper(lord_dir);
  for (int n = 0; n <= Last_Out_File; ++n) {
    const auto entry = entries.find("OUT." + std::to_string(n));
    if (entry == entries.end()) continue;
    const std::string name = lord_dir + entry->second;
    blank();
    line("    Located OUT file:  " + name);
    std::string first_line;
    bool deleted = false;
    {
      // Read and deleted under one hold of the lock, so a file the module rewrites meanwhile is
      // judged by what it holds when it goes.
      File_Lock lock = Lock_File(context.locks, name);
      const std::optional<File_Part> content = Read_File_Part(name, First_Line_Limit);
      if (content) {
        const std::vector<std::string> lines = Split_Lines(content->bytes);
        if (!lines.empty()) first_line = lines[0];
        deleted = Written_By_Module(first_line);
        if (deleted) Delete_If_Present(name);
      }
    }
    if (deleted) context.notes.push_back("deleted " + name);
    blank();
    line("    Checking string data:  " + first_line);
    if (deleted) {
      line("    Data string located in " + name + " file. ");
      blank();
      line("      Search result:  Deleted OUT." + std::to_string(n) + " IGM data file. ");
      blank();
    }
    screen.Door_Delay(1500);
  }
  line("    Completed search for the IGM's OUT data files.");
  blank();
}

}  // namespace murk
