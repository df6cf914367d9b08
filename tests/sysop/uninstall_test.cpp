// REMOVE's removal stage in-process on stand-in directories: how it rewrites LORD's 3RDPARTY.DAT.
#include "sysop/uninstall.hpp"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace murk
