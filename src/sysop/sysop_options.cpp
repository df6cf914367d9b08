/*
 * Turns command-line options into the list of answers that the dialogs of INSTALL, CONFIG or
 * REMOVE would otherwise get from the sysop. Parse_Sysop_Options comes first and fills a
 * Sysop_Options by way of the option table, checking only names and form. Scripted_Answers then
 * picks the builder for the command, which checks the contents and lays out the answers in the
 * order of the questions. A refused option throws Usage_Error, so no partial list comes back.
 */
#include "sysop/sysop_options.hpp"

#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>

#include "console/dialog_boxes.hpp"
#include "platform/files.hpp"
#include "sysop/configure.hpp"
#include "sysop/install.hpp"
#include "sysop/sysop_context.hpp"
#include "sysop/sysop_files.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Each row sets exactly one of `value` and `flag`; the parser tells the two kinds apart by whether
// `flag` is null, then writes through the member pointer.
struct Option {
  const char* name;
  std::optional<std::string> Sysop_Options::*value;  // options with a value
  bool Sysop_Options::*flag;                         // and flags
  const char* commands;                              // the commands that take it
};

// A new option that answers a dialog also needs a place in Any_Answer and in the answers of each
// command listed. The command words are parted by single blanks, as takes() expects.
const Option Options[] = {
    {"--yes", nullptr, &Sysop_Options::yes, "INSTALL CONFIG REMOVE"},
    {"--help", nullptr, &Sysop_Options::help, "INSTALL CONFIG REMOVE"},
    {"--lord-dir", &Sysop_Options::lord_dir, nullptr, "INSTALL"},
    {"--module-dir", &Sysop_Options::module_dir, nullptr, "INSTALL"},
    {"--sysop", &Sysop_Options::sysop, nullptr, "INSTALL"},
    {"--sysop-lord-name", &Sysop_Options::sysop_lord_name, nullptr, "INSTALL CONFIG"},
    {"--bbs", &Sysop_Options::bbs, nullptr, "INSTALL CONFIG"},
    {"--visits", &Sysop_Options::visits, nullptr, "INSTALL CONFIG"},
    {"--wishes", &Sysop_Options::wishes, nullptr, "INSTALL CONFIG"},
    {"--no-version-data", nullptr, &Sysop_Options::no_version_data, "INSTALL"},
    {"--link", nullptr, &Sysop_Options::link, "INSTALL"},
    {"--keep-data", nullptr, &Sysop_Options::keep_data, "REMOVE"},
    {"--keep-out-files", nullptr, &Sysop_Options::keep_out_files, "REMOVE"},
};

// Finds the command as a whole word, with a blank or an end of the list on either side. CONFIG in
// "INSTALL CONFIG REMOVE" starts at 8 and ends before 14, with blanks at 7 and 14, so it counts.
// Letter case must match.
bool takes(const Option& option, const std::string& command) {
  std::string_view list = option.commands;
  for (std::size_t at = list.find(command); at != std::string_view::npos;
       at = list.find(command, at + 1)) {
    const std::size_t end = at + command.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

// A text as the box takes it: no longer than the box's field, and without the control characters
// the box never takes (a line end would split the line of MURKHOL3.DAT or 3RDPARTY.DAT it goes
// into).
std::string checked_text(const char* option, const std::string& value, int max_length) {
  // The cast comes before the comparison because char may be signed: a byte of 0x80 or more would
  // then be negative and be refused as a control character. Such bytes pass, and so does an empty
  // value.
  for (const char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
      static constexpr char Hex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      throw Usage_Error(std::string(option) + " holds the control character 0x" + Hex[byte >> 4] +
                        Hex[byte & 15] + ", which no line of text may hold");
    }
  if (value.size() > static_cast<std::size_t>(max_length))
    throw Usage_Error(std::string(option) + " takes at most " + std::to_string(max_length) +
                      " characters; \"" + value + "\" has " + std::to_string(value.size()));
  return value;
}

// A limit as the number box checks it.
std::string checked_limit(const char* option, const std::string& value) {
  const Number_Check check = Check_Number(value, {Daily_Limit_Minimum, Daily_Limit_Maximum});
  // A missing value means the text was refused, with the reason in check.error; otherwise the
  // answer is rebuilt from the parsed number.
  if (!check.value) throw Usage_Error(std::string(option) + " " + value + ": " + check.error);
  return std::to_string(*check.value);
}

std::optional<std::string> upper_if_given(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return Upper_Copy(*value);
}

// A value given empty is still typed as such; only a missing one accepts what the box offers.
Scripted_Answer typed_or_default(const std::optional<std::string>& value) {
  return value ? Scripted_Answer::Typed(*value) : Scripted_Answer::Ok();
}

// Lists the answers in this order: confirmation, LORD directory, module directory, the link if one
// is made, version data, three names, two limits. That is nine answers, or ten with the link; one
// too many or too few would shift all that follow.
std::vector<Scripted_Answer> install_answers(const std::string& program_path,
                                             const Sysop_Options& options) {
  std::string missing;
  // Collects the missing names before throwing, so one run reports them together: with only
  // --sysop and --bbs given, the message lists "--lord-dir, --module-dir, --sysop-lord-name".
  for (const auto& [name, value] :
       std::initializer_list<std::pair<const char*, const std::optional<std::string>*>>{
           {"--lord-dir", &options.lord_dir},
           {"--module-dir", &options.module_dir},
           {"--sysop", &options.sysop},
           {"--sysop-lord-name", &options.sysop_lord_name},
           {"--bbs", &options.bbs}})
    if (!*value) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (!missing.empty()) throw Usage_Error("INSTALL needs " + missing);

  const std::string lord_dir = checked_text("--lord-dir", *options.lord_dir, Directory_Max_Length);
  const std::string lord_path = Typed_Directory(lord_dir);
  if (!Holds_Lord(lord_path))
    throw Usage_Error("--lord-dir " + lord_dir + ": " + One_Line(No_Lord_Text));
  if (!Lord_Could_Run(lord_path))
    throw Usage_Error("--lord-dir " + lord_dir + ": " +
                      One_Line(Unrunnable_Path_Refusal(lord_path)));
  const std::string module_dir =
      checked_text("--module-dir", *options.module_dir, Directory_Max_Length);
  const std::string module_path = Typed_Directory(module_dir);
  // The user is found from LORD's directory, so lord_path has to pass its own checks before the
  // module directory can be checked.
  const Account nodes_user = Nodes_User(lord_path);
  const Module_Check check = Check_Module_Directory(program_path, module_path, nodes_user);
  // --link matters only when the check says a link is needed; where the directory passes by
  // itself, the option adds no answer.
  const bool linked = check.result == Module_Directory::Needs_Link && options.link;
  if (check.result != Module_Directory::Passes && !linked) {
    std::string refusal =
        check.result == Module_Directory::Needs_Link
            ? Link_Refusal(program_path, nodes_user, check)
            : One_Line(Module_Directory_Refusal(program_path, module_path, nodes_user, check));
    throw Usage_Error("--module-dir " + module_dir + ": " + refusal);
  }
  // The names are stored upper-cased, so the answers shown are too.
  std::vector<Scripted_Answer> answers = {Scripted_Answer::Ok(), Scripted_Answer::Typed(lord_dir),
                                          Scripted_Answer::Typed(module_dir)};
  if (linked) answers.push_back(Scripted_Answer::Yes());
  // Braces evaluate from left to right, so a fault in --sysop is reported before one in --bbs.
  // Upper-casing follows the check, so a refusal quotes the value as typed.
  answers.insert(answers.end(),
                 {options.no_version_data ? Scripted_Answer::No() : Scripted_Answer::Yes(),
                  Scripted_Answer::Typed(
                      Upper_Copy(checked_text("--sysop", *options.sysop, Sysop_Name_Max_Length))),
                  Scripted_Answer::Typed(Upper_Copy(checked_text(
                      "--sysop-lord-name", *options.sysop_lord_name, Sysop_Lord_Name_Max_Length))),
                  Scripted_Answer::Typed(
                      Upper_Copy(checked_text("--bbs", *options.bbs, Bbs_Name_Max_Length)))});
  for (const auto& [name, value] :
       {std::pair{"--visits", &options.visits}, std::pair{"--wishes", &options.wishes}})
    answers.push_back(*value ? Scripted_Answer::Typed(checked_limit(name, **value))
                             : Scripted_Answer::Ok());
  return answers;
}

// Gives six answers whatever was left out: the confirmation, two names, two limits and a closing
// Yes. A name left out accepts what its box offers.
std::vector<Scripted_Answer> config_answers(const std::string& program_path,
                                            const Sysop_Options& options,
                                            const Lock_Context& locks) {
  std::vector<Scripted_Answer> answers = {Scripted_Answer::Ok()};
  // Called only for the refusal it may throw; the text it returns is not needed.
  if (options.sysop_lord_name)
    checked_text("--sysop-lord-name", *options.sysop_lord_name, Sysop_Lord_Name_Max_Length);
  if (options.bbs) checked_text("--bbs", *options.bbs, Bbs_Name_Max_Length);
  // Stored upper-cased, and so shown.
  answers.push_back(typed_or_default(upper_if_given(options.sysop_lord_name)));
  answers.push_back(typed_or_default(upper_if_given(options.bbs)));
  // A limit left out keeps its value (the box itself offers 10): a script that changes the BBS
  // name should not reset the limits behind the sysop's back.
  const std::optional<Igm_Config> current = Current_Settings(locks, Directory_Of(program_path));
  for (const auto& [name, value, now] :
       {std::tuple{"--visits", &options.visits, current ? current->Visits_Per_Day : 10},
        std::tuple{"--wishes", &options.wishes, current ? current->Wishes_Per_Day : 10}}) {
    if (*value) {
      answers.push_back(Scripted_Answer::Typed(checked_limit(name, **value)));
      continue;
    }
    // A stored limit must pass the range too, as it is about to be typed into the box. With 25
    // visits stored and no --visits, CONFIG is refused; `name + 2` skips the dashes, giving "the
    // configured visits per day, 25".
    if (now < Daily_Limit_Minimum || now > Daily_Limit_Maximum)
      throw Usage_Error(std::string("the configured ") + (name + 2) + " per day, " +
                        std::to_string(now) + ", is outside 1 to 10, which CONFIG takes: give " +
                        name);
    answers.push_back(Scripted_Answer::Typed(std::to_string(now)));
  }
  answers.push_back(Scripted_Answer::Yes());
  return answers;
}

// After the confirmation comes whether to keep the data. Yes leads straight to the OUT files,
// three answers in all; No is followed by seven more, each Yes, which makes ten.
std::vector<Scripted_Answer> remove_answers(const Sysop_Options& options) {
  std::vector<Scripted_Answer> answers = {Scripted_Answer::Ok()};
  if (options.keep_data) {
    answers.push_back(Scripted_Answer::Yes());
  } else {
    answers.push_back(Scripted_Answer::No());
    answers.insert(answers.end(), 7, Scripted_Answer::Yes());
  }
  answers.push_back(options.keep_out_files ? Scripted_Answer::Yes() : Scripted_Answer::No());
  return answers;
}

}  // namespace

// --yes and --help do not count. An option given an empty value does, since the test is for
// presence.
bool Sysop_Options::Any_Answer() const {
  return lord_dir || module_dir || sysop || sysop_lord_name || bbs || visits || wishes ||
         no_version_data || link || keep_data || keep_out_files;
}

// Takes both "--bbs NAME" and "--bbs=NAME". Required options, lengths and ranges are left to
// Scripted_Answers.
Sysop_Options Parse_Sysop_Options(const std::string& command,
                                  const std::vector<std::string>& arguments) {
  Sysop_Options options;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    const std::string& argument = arguments[n];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const Option* option = nullptr;
    for (const Option& candidate : Options)
      if (name == candidate.name) option = &candidate;
    if (option == nullptr) throw Usage_Error("unknown option \"" + argument + "\"");
    if (!takes(*option, command)) throw Usage_Error(command + " does not take " + name);
    if (option->flag != nullptr) {
      if (equals != std::string::npos) throw Usage_Error(name + " takes no value");
      // A flag may be repeated, since setting it again changes nothing; an option with a value may
      // not.
      options.*(option->flag) = true;
      continue;
    }
    std::optional<std::string>& value = options.*(option->value);
    if (value) throw Usage_Error(name + " is given twice");
    if (equals != std::string::npos) {
      // Only the first '=' splits, so --bbs=A=B gives "A=B", and --bbs= gives an empty value that
      // still counts as given.
      value = argument.substr(equals + 1);
    } else {
      if (n + 1 >= arguments.size()) throw Usage_Error(name + " needs a value");
      // Steps past the value so that the loop does not read it as an option; it is taken even when
      // it starts with dashes.
      value = arguments[++n];
    }
  }
  return options;
}

// Expects the command in upper case; anything but INSTALL and CONFIG gets REMOVE's answers. Only
// CONFIG needs the locks, to read the settings in force.
std::vector<Scripted_Answer> Scripted_Answers(const std::string& program_path,
                                              const std::string& command,
                                              const Sysop_Options& options,
                                              const Lock_Context& locks) {
  if (command == "INSTALL") return install_answers(program_path, options);
  if (command == "CONFIG") return config_answers(program_path, options, locks);
  return remove_answers(options);
}

// The limits 1 to 10 and the default of 10 are written out in this text, so a change to
// Daily_Limit_Minimum or Daily_Limit_Maximum has to be made here too.
const char* Scripted_Forms_Help() {
  return R"(The same three commands without dialogs, for BBSes set up by scripts or in containers:
each answer is an option, --yes answers OK to the command's confirmation, and the command runs
the same steps with the same checks, printing each dialog as plain lines with its answer.
Nothing is changed when an option is refused; warnings and errors also go to standard error.

  murkhol3 INSTALL --lord-dir DIR --module-dir DIR --sysop NAME --sysop-lord-name NAME
                   --bbs NAME [--visits N] [--wishes N] [--no-version-data] [--link] --yes
      DIR of LORD must hold LORD.EXE; the module directory is the directory of this
      murkhol3, or one that holds it (a link to it). Started from a system folder or one the
      nodes' user (LORD's directory's owner) cannot write, any door directory will do:
      --link makes the link to this program in it, which LORD's entry then names. Neither
      path may hold a blank or a '*'. Visits and wishes per player per day are 1 to 10 (10
      when left out). --no-version-data leaves " v3.00" out of LORD's menu entry.
  murkhol3 CONFIG [--sysop-lord-name NAME] [--bbs NAME] [--visits N] [--wishes N] --yes
      Changes those settings; each one left out keeps its value.
  murkhol3 REMOVE [--keep-data] [--keep-out-files] --yes
      Takes the module's entries out of 3RDPARTY.DAT and tells the news, then deletes the
      module's data files (unless --keep-data) and its OUT files in LORD's directory (unless
      --keep-out-files).

Exit codes: 0 done (or stopped at the sysop's own answer); 1 CONFIG or REMOVE found no
MURKHOL3.DAT, or one whose directories are not there (or the dialogs were interrupted); 64 a command line that cannot be run; 70 an
internal error; any other: the run-time error number of a failed file operation (3 path not
found, 5 access denied, 101 write error or disk full, ...).
)";
}

}  // namespace murk
