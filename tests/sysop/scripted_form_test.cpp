// The scripted form's rules in-process: its command lines, and a script's answer refused.
#include <gtest/gtest.h>

#include <sstream>

#include "console/scripted_dialogs.hpp"
#include "platform/files.hpp"
#include "support/sysop_dirs.hpp"
#include "sysop/answered_once.hpp"
#include "sysop/install.hpp"
#include "sysop/plain_output.hpp"
#include "sysop/sysop_options.hpp"

namespace murk {
namespace {

using Answer = Scripted_Answer;
using test::Sysop_Dirs;

// The first answer names the module's directory where LORD's is asked for, and the second names
// the right one. A script has nobody to ask again, so the refusal must surface as Script_Error
// instead of the second answer being used as a retry.
TEST(Scripted_Install, A_Refused_Directory_Ends_The_Script_With_The_Reason) {
  Sysop_Dirs dirs;
  std::ostringstream out;
  Plain_Output screen(out);
  Scripted_Dialogs answers({Answer::Typed(dirs.module_dir), Answer::Typed(dirs.lord_dir)}, &out);
  Answered_Once dialogs(answers);
  Sysop_Context context(dialogs, screen, dirs.program, dirs.module_dir);
  context.scripted = true;
  try {
    Install(context, "`!Murkhollow`0 v3.00");
    // Reached only when Install returns normally, which would otherwise let the test pass without
    // checking a message.
    ADD_FAILURE() << "no error";
  } catch (const Script_Error& error) {
    EXPECT_STREQ(error.what(),
                 "the answer to \"Enter path to LORD directory:\" was refused: LORD.EXE does not "
                 "exist in that directory. You MUST use a directory path that contains the LORD "
                 "game files!");
  }
  EXPECT_EQ(answers.Answers_Left(), 1u) << "the next answer is not taken for the refused one";
  // The module's name must not appear in LORD's list, which shows that the install stopped before
  // adding it.
  EXPECT_EQ(Read_File(dirs.lord_dir + "3RDPARTY.DAT").find("murkhol3"), std::string::npos);
}

TEST(Scripted_Options, A_Command_Line_That_Cannot_Run_Is_Refused_In_One_Line) {
  Sysop_Dirs dirs;
  // A complete set of INSTALL options, to which the cases add one mistake. Options and values
  // alternate, and the directory cases below replace the values at indexes 1 and 3, so the order
  // of the first four entries matters.
  const std::vector<std::string> install = {
      "--lord-dir", dirs.lord_dir,       "--module-dir", dirs.module_dir, "--sysop",
      "Sam Sysop",  "--sysop-lord-name", "Sammy",        "--bbs",         "Harbor"};
  // Works on a copy, so one case's additions do not reach the next.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = install;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Most rows hold a single mistake. The row with only --bbs and --yes expects all four missing
  // options in one message. The last row repeats --lord-dir with a directory that would be refused
  // too, so it also fixes that the repetition is reported first.
  const struct {
    std::string command;
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {"INSTALL", {"--colour"}, "unknown option \"--colour\""},
      {"REMOVE", {"--bbs", "X"}, "REMOVE does not take --bbs"},
      {"CONFIG", {"--lord-dir=/x"}, "CONFIG does not take --lord-dir"},
      {"CONFIG", {"--bbs", "A", "--bbs=B"}, "--bbs is given twice"},
      {"CONFIG", {"--visits"}, "--visits needs a value"},
      {"REMOVE", {"--keep-data=yes"}, "--keep-data takes no value"},
      {"INSTALL",
       {"--bbs", "X", "--yes"},
       "INSTALL needs --lord-dir, --module-dir, --sysop, "
       "--sysop-lord-name"},
      {"INSTALL", with({"--visits", "11"}),
       "--visits 11: Error value must be in the range 1 to 10"},
      {"CONFIG", {"--wishes", "x"}, "--wishes x: Invalid number - make correction!"},
      {"CONFIG",
       {"--bbs", "Two\r\nLines"},
       "--bbs holds the control character 0x0D, which no line of text may hold"},
      {"CONFIG",
       {"--sysop-lord-name", "A Name Of Twenty-One!"},
       "--sysop-lord-name takes at most 20 characters; \"A Name Of Twenty-One!\" has 21"},
      {"INSTALL", with({"--lord-dir=" + dirs.module_dir}), "--lord-dir is given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      // Parsing happens inside the try as well, so a case passes whether the parser or
      // Scripted_Answers refuses the line.
      Scripted_Answers(dirs.program, c.command, Parse_Sysop_Options(c.command, c.arguments),
                       Lock_Context{});
      ADD_FAILURE() << "no error";
    } catch (const Usage_Error& error) {
      // The expected text is a std::string, so this compares contents and not pointers.
      EXPECT_EQ(error.what(), c.error);
    }
  }

  // The directories are checked as INSTALL's boxes check them, before anything is written.
  std::vector<std::string> wrong_lord = install;
  // Each list gets the other directory in one place and stays valid elsewhere, so just one check
  // can fail.
  wrong_lord[1] = dirs.module_dir;
  std::vector<std::string> wrong_module = install;
  wrong_module[3] = dirs.lord_dir;
  for (const auto& [arguments, error] :
       {std::pair{wrong_lord, "--lord-dir " + dirs.module_dir +
                                  ": LORD.EXE does not exist in that directory. You MUST use a "
                                  "directory path that contains the LORD game files!"},
        std::pair{wrong_module, "--module-dir " + dirs.lord_dir +
                                    ": murkhol3 does not exist in that directory. You MUST use a "
                                    "directory path that contains that file."}}) {
    try {
      Scripted_Answers(dirs.program, "INSTALL", Parse_Sysop_Options("INSTALL", arguments),
                       Lock_Context{});
      ADD_FAILURE() << "no error for " << error;
    } catch (const Usage_Error& refused) {
      // The message must open with the option and the path as given, so that the user can tell
      // which of the two directories was refused.
      EXPECT_EQ(refused.what(), error);
    }
  }
}

}  // namespace
}  // namespace murk
