// MURKEDIT.CFG: where the editor finds the database, and asking for it the first time.
#include "editor/editor_config.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/scripted_dialogs.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

// A missing file and an empty answer are kept apart: without MURKEDIT.CFG the result is nullopt,
// while an empty file or a blank first line gives an empty string. The line may end in CR LF or LF
// alone, and a name without its final slash gains one, so "lair\n" reads as "lair/".
TEST(Editor_Config, The_First_Line_Names_The_Directory_With_Its_Final_Slash) {
  const struct {
    const char* content;  // nullptr: no MURKEDIT.CFG
    std::optional<std::string> dir;
  } cases[] = {
      {nullptr, std::nullopt},
      {"", ""},
      {"\r\n", ""},
      {"/bbs/Murk/Lair/\r\n", "/bbs/Murk/Lair/"},
      // Written by hand without the final separator, and with lines that are not read.
      {"/bbs/Murk/Lair\r\n/somewhere/else/\r\n", "/bbs/Murk/Lair/"},
      {"lair\n", "lair/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(missing)");
    Temp_Dir dir("murk-editcfg");
    if (c.content) Replace_File(dir / "MURKEDIT.CFG", c.content);
    EXPECT_EQ(Read_Database_Dir(dir.Path()), c.dir);
  }
}

// An empty name leaves the current directory, a relative one is appended to it, and an absolute
// one replaces it.
TEST(Editor_Config, The_Database_Is_In_The_Directory_Named_From_The_Current_One) {
  EXPECT_EQ(Database_File("/opt/murk/", ""), "/opt/murk/MURKPLAY.DAT");
  EXPECT_EQ(Database_File("/opt/murk/", "Lair/"), "/opt/murk/Lair/MURKPLAY.DAT");
  EXPECT_EQ(Database_File("/opt/murk/", "/bbs/Lair/"), "/bbs/Lair/MURKPLAY.DAT");
}

// Cancelling still writes the file, as a lone CR LF, which Read_Database_Dir reads back as an
// empty name and not as a missing file.
TEST(Editor_Config, Asking_Writes_The_Answer_As_The_Only_Line) {
  const struct {
    Scripted_Answer answer;
    std::string line;
  } cases[] = {
      {Scripted_Answer::Typed("/bbs/Murk/Lair"), "/bbs/Murk/Lair/"},
      {Scripted_Answer::Typed("/bbs/Murk/Lair/"), "/bbs/Murk/Lair/"},
      {Scripted_Answer::Cancel(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Temp_Dir dir("murk-editcfg");
    Scripted_Dialogs dialogs({c.answer});
    EXPECT_EQ(Ask_Database_Dir(dialogs, dir.Path()), c.line);
    ASSERT_EQ(dialogs.Dialogs_Shown().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs_Shown()[0].title, " Installation ");
    EXPECT_EQ(dialogs.Dialogs_Shown()[0].text, "Enter directory path to M.U.R.K. IGM");
    EXPECT_EQ(Read_File(dir / "MURKEDIT.CFG"), c.line + "\r\n");
  }
}

// The steps build on each other: with both databases present at the end, the current directory
// wins over the program's. An empty offer also comes back when neither has one.
TEST(Editor_Config, The_Box_Offers_Where_The_Database_Is) {
  Temp_Dir current("murk-editcfg"), program("murk-editcfg");
  EXPECT_EQ(Offered_Database_Dir(current.Path(), program.Path()), "");
  // An empty file is enough here, as its presence alone changes the offer.
  Replace_File(program / "MURKPLAY.DAT", "");
  EXPECT_EQ(Offered_Database_Dir(current.Path(), program.Path()), program.Path());
  Replace_File(current / "MURKPLAY.DAT", "");
  EXPECT_EQ(Offered_Database_Dir(current.Path(), program.Path()), "") << "the current directory";
}

}  // namespace
}  // namespace murk::test
