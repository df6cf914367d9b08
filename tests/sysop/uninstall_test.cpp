// REMOVE in-process on stand-in directories: how the removal rewrites LORD's 3RDPARTY.DAT, and
// which data files the clean-up deletes.
#include "sysop/uninstall.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_dialogs.hpp"
#include "platform/files.hpp"
#include "support/sysop_dirs.hpp"
#include "sysop/plain_output.hpp"

namespace murk {
namespace {

using test::Sysop_Dirs;

TEST(Uninstall, Rewrites_3rdparty_Only_When_It_Takes_An_Entry_Out) {
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"nothing but the module's entry", "{program} /N* /G{lord}\r\n`!Murkhollow`0 v3.00\r\n", ""},
      {"no entry of the module: LORD's file stays byte for byte",
       ";comment\n/bbs/other /N*\n`2Other", ";comment\n/bbs/other /N*\n`2Other"},
      {"the entry before a DOS end-of-file mark",
       ";comment\r\n{program} /N*\r\n`!Murkhollow\r\n\x1a\x1a", ";comment\r\n"},
      {"a file of CR line ends, which it keeps",
       ";comment\r{program} /N* /G{lord}\r`!Murkhollow\r/bbs/other /N*\r`2Other\r",
       ";comment\r/bbs/other /N*\r`2Other\r"},
      {"a file of LF line ends", "{program} /N*\n`!Murkhollow\n;comment\n", ";comment\n"},
      {"the entry after a Ctrl-Z inside a line, which is no end of file",
       "/bbs/other /N*\r\n`2Bad\x1aName\r\n{program} /N*\r\n`!Murkhollow\r\n",
       "/bbs/other /N*\r\n`2Bad\x1aName\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sysop_Dirs dirs;
    auto fill = [&](std::string text) {
      for (const auto& [mark, value] :
           {std::pair{"{program}", dirs.program}, std::pair{"{lord}", dirs.lord_dir}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, std::string(mark).size(), value);
      return text;
    };
    const std::string third_party = dirs.lord_dir + "3RDPARTY.DAT";
    Replace_File(third_party, fill(c.before));
    std::ostringstream out;
    Plain_Output screen(out);
    Scripted_Dialogs dialogs({}, &out);
    Sysop_Context context(dialogs, screen, dirs.program, dirs.module_dir);
    Uninstall(context, dirs.program);
    EXPECT_EQ(Read_File(third_party), fill(c.after));
    EXPECT_EQ(Read_File(dirs.lord_dir + "3RDPARTY.CWR"), fill(c.before));
    EXPECT_EQ(Read_File(dirs.lord_dir + "3RDPARTY.BAK"), fill(c.before));
    EXPECT_TRUE(context.Removal_Done);
  }
}

// The clean-up after the removal deletes each data file the sysop says Yes to, by its name in any
// letter case, and keeps the rest.
TEST(Uninstall, The_Clean_Up_Deletes_Each_Data_File_Said_Yes_To_And_Keeps_The_Others) {
  const struct {
    const char* title;               // of the box that asks
    std::vector<const char*> files;  // what a Yes deletes
  } questions[] = {
      {" MURKPLAY.DAT DELETION: ", {"MURKPLAY.DAT", "murkplay.dat"}},
      {" MURKBACK.DAT DELETION: ", {"MURKBACK.DAT"}},
      {" MURKTIME.DAT DELETION: ", {"MURKTIME.DAT"}},
      {" MURKTALK.TXT DELETION: ", {"MURKTALK.TXT", "MK-TRIM.TXT"}},
      {" MK-USAGE.TXT DELETION: ", {"MK-USAGE.TXT"}},
      {" MURKHOL3.DAT DELETION: ", {"MURKHOL3.DAT"}},
      {" MURKEDIT.CFG DELETION: ", {"MURKEDIT.CFG"}},
  };
  // Each question answered Yes in a run of its own (and every other No), then the whole clean-up
  // skipped.
  for (std::size_t yes = 0; yes <= std::size(questions); ++yes) {
    const bool skipped = yes == std::size(questions);
    SCOPED_TRACE(skipped ? std::string("the data files skipped") : questions[yes].title);
    Sysop_Dirs dirs;
    for (const auto& question : questions)
      for (const char* file : question.files)
        if (!File_Exists(dirs.module_dir + file)) Replace_File(dirs.module_dir + file, "data");
    Replace_File(dirs.module_dir + "OTHER.DAT", "not the module's");
    std::vector<Scripted_Answer> answers = {skipped ? Scripted_Answer::Yes()
                                                    : Scripted_Answer::No()};
    for (std::size_t asked = 0; !skipped && asked < std::size(questions); ++asked)
      answers.push_back(asked == yes ? Scripted_Answer::Yes() : Scripted_Answer::No());
    answers.push_back(Scripted_Answer::Yes());  // and the OUT files are left alone
    std::ostringstream out;
    Plain_Output screen(out);
    Scripted_Dialogs dialogs(answers, &out);
    Sysop_Context context(dialogs, screen, dirs.program, dirs.module_dir);
    Uninstall(context, dirs.program);
    Clean_Up_Data_Files(context);
    EXPECT_EQ(dialogs.Answers_Left(), 0u) << out.str();

    for (std::size_t row = 0; row < std::size(questions); ++row)
      for (const char* file : questions[row].files)
        EXPECT_EQ(File_Exists(dirs.module_dir + file), row != yes) << file;
    // The questions in their order, so each answer went to the box that asked about its files.
    std::vector<std::string> asked, expected = {" MURKHOL3 CLEANUP QUERY: "};
    for (const Scripted_Dialogs::Shown& shown : dialogs.Dialogs_Shown())
      if (shown.answer == "Yes" || shown.answer == "No") asked.push_back(shown.title);
    for (const auto& question : questions)
      if (!skipped) expected.emplace_back(question.title);
    expected.emplace_back(" MURKHOL3 CLEANUP QUERY: ");
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(File_Exists(dirs.module_dir + "OTHER.DAT"));
  }
}

}  // namespace
}  // namespace murk
