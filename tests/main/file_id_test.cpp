// FILE_ID.DIZ, the description BBS file areas take from the release archive: at most 10 lines of
// at most 45 characters, DOS text, the first line naming the module and its version as LORD IGMs
// do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session.hpp"
#include "platform/files.hpp"
#include "support/read_back.hpp"

namespace murk::test {
namespace {

TEST(File_Id, Ten_Lines_Of_45_Characters_The_First_Naming_This_Version_As_A_Lord_Igm) {
  const std::string text = Read_File(std::string(MURK_SOURCE_DIR) + "/data/FILE_ID.DIZ");
  const std::vector<std::string> lines = Split_Lines(text, text.size());
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 10u);
  EXPECT_EQ(lines[0], std::string(Program_Name) + Version_Text + " LORD IGM");
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 45u) << line;
    for (const char c : line)
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "not plain ASCII: " << line;
  }
  // Every line is ended the DOS way, the last one too.
  EXPECT_EQ(Join_Lines(lines), text);
}

}  // namespace
}  // namespace murk::test
