#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "console/scripted_dialogs.hpp"

// The command lines of the scripted forms of INSTALL, CONFIG and REMOVE: the answers to the
// dialogs given as options, so a BBS set up by a script or in a container needs no terminal.
namespace murk {

// A command line that cannot be run; the message is one line, for standard error.
class Usage_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Sysop_Options {
  bool yes = false;
  bool help = false;
  std::optional<std::string> lord_dir;
  std::optional<std::string> module_dir;
  std::optional<std::string> sysop;
  std::optional<std::string> sysop_lord_name;
  std::optional<std::string> bbs;
  std::optional<std::string> visits;
  std::optional<std::string> wishes;
  bool no_version_data = false;
  bool link = false;
  bool keep_data = false;
  bool keep_out_files = false;

  // Anything besides --yes and --help was given.
  bool Any_Answer() const;
};

// The options after the command word; `--name value` and `--name=value` alike. Throws Usage_Error
// for an option the command does not take, one given twice or one without its value.
Sysop_Options Parse_Sysop_Options(const std::string& command,
                                  const std::vector<std::string>& arguments);

// The answers the command's dialogs will ask for, in their order, once every value has passed the
// checks the dialogs would make (so a refused value stops the command before it changes a file).
// Throws Usage_Error naming the option and why, and Io_Error when the configuration that CONFIG's
// answers start from cannot be read (its locks are taken through `locks`).
std::vector<Scripted_Answer> Scripted_Answers(const std::string& program_path,
                                              const std::string& command,
                                              const Sysop_Options& options,
                                              const Lock_Context& locks);

// The scripted forms' part of `murkhol3 --help`.
const char* Scripted_Forms_Help();

}  // namespace murk
