// The title screen as shipped: it must look the same on any terminal of at least 80 x 24, so
// it may not lean on the terminal wrapping at column 80 nor fill the last row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/visit_run.hpp"

namespace murk::test {
namespace {

struct Row {
  std::string text;  // the printed characters, escape sequences left out
  std::size_t columns = 0;
};

// Splits the file at each CR LF; fails on a sequence other than colours, the clear and home.
std::vector<Row> Rows_Of(const std::string& bytes, std::string& trailer) {
  std::vector<Row> rows(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b') {
      const std::size_t end = bytes.find_first_of("ABCDEFGHJKSTfmnsu", i);
      EXPECT_NE(end, std::string::npos);
      const std::string sequence = bytes.substr(i, end - i + 1);
      const bool allowed = bytes[end] == 'm' ||
                           (rows.size() == 1 && (sequence == "\x1b[2J" || sequence == "\x1b[H"));
      EXPECT_TRUE(allowed) << "a cursor move or other control: " << sequence.substr(1);
      i = end;
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "control byte " << int(c);
      rows.back().text += c;
      ++rows.back().columns;
    }
  }
  trailer = rows.back().text;
  rows.pop_back();
  return rows;
}

TEST(Title_Screen, Every_Row_Ends_Its_Line_Within_79_Columns_And_The_Screen_Fits_24_Rows) {
  const std::string bytes = Read_File(std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS");
  std::string trailer;
  const std::vector<Row> rows = Rows_Of(bytes, trailer);
  // Each row ends in CR LF and the cursor is left at the start of the row below the last one,
  // which still lies on a 24-row screen: nothing scrolls away.
  EXPECT_LE(rows.size(), 23u);
  EXPECT_GE(rows.size(), 20u) << "the picture is there";
  EXPECT_TRUE(trailer.empty()) << "characters after the last line end";
  for (std::size_t n = 0; n < rows.size(); ++n)
    EXPECT_LE(rows[n].columns, 79u) << "row " << n + 1 << " would reach the last column";
}

// The module directory's own MURKHOL3.ANS is the sysop's to redraw and wins; an installed module
// falls back to the one it shipped with; with neither the caller is told the file is missing.
struct Title_Case {
  const char* name;
  bool in_module_dir;
  bool shipped;
  const char* shown;
};

class Title_Lookup : public testing::TestWithParam<Title_Case> {};

TEST_P(Title_Lookup, Shows_The_Module_Directorys_Screen_Else_The_Shipped_One) {
  const Title_Case& c = GetParam();
  Visit_Fixture visit({.seed = Seed_Amulet, .keys = "Q"});
  Temp_Dir share("murk-share");
  visit.session.paths.share_dir = share.Path();
  if (c.in_module_dir) Replace_File(visit.module_dir + "murkhol3.ans", "The sysop's own Lair\r\n");
  if (c.shipped) Replace_File(share / "MURKHOL3.ANS", "The Lair as shipped\r\n");

  Run_Visit(visit);

  for (const char* text : {"The sysop's own Lair", "The Lair as shipped",
                           "This IGM's MURKHOL3.ANS data file is missing."})
    EXPECT_EQ(visit.Shows(text), std::string(text) == c.shown) << text;
  EXPECT_TRUE(visit.Shows("Leaving the Hideout")) << "the visit goes on either way";
}

INSTANTIATE_TEST_SUITE_P(
    Title_Screen, Title_Lookup,
    testing::Values(Title_Case{"Both", true, true, "The sysop's own Lair"},
                    Title_Case{"Module_Directory_Only", true, false, "The sysop's own Lair"},
                    Title_Case{"Shipped_Only", false, true, "The Lair as shipped"},
                    Title_Case{"Neither", false, false,
                               "This IGM's MURKHOL3.ANS data file is missing."}),
    [](const testing::TestParamInfo<Title_Case>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace murk::test
