// The editor's reads and writes of MURKPLAY.DAT, where another program's changes and the module's
// daily rebuild meet them.
#include "editor/editor_database.hpp"

#include <gtest/gtest.h>

#include "editor/record_edits.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "support/module_records.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

TEST(Editor_Database, A_Deleted_Record_Is_Found_Only_Where_It_Was) {
  Temp_Dir dir("murk-editdb");
  const std::string database = dir / "MURKPLAY.DAT";
  Player_Record deleted = Module_Player("Bob Other", "Bob the Brave", 1);
  Mark_Deleted(deleted);
  Player_Record other_deleted = Module_Player("Ann Early", "Ann", 1);
  Mark_Deleted(other_deleted);
  // The record shown at 2 was dropped; another deleted record of the same number is at 0.
  const std::string bytes =
      Database_Bytes({other_deleted, Module_Player("Tess Tester", "Tess", 0)});
  Replace_File(database, bytes);
  const Edit_Result result = Edit_Record(Lock_Context{}, database, 2, deleted,
                                         [](Player_Record& record) { record.Gold_Today() = 1; });
  EXPECT_EQ(result.where, Edit_Result::Where::Gone);
  EXPECT_EQ(Read_File(database), bytes);
}

TEST(Editor_Database, A_Missing_Database_Is_A_Failed_Open) {
  Temp_Dir dir("murk-editdb");
  try {
    (void)Load_Record(Lock_Context{}, dir / "MURKPLAY.DAT", 0);
    ADD_FAILURE() << "no error";
  } catch (const Io_Error& error) {
    EXPECT_EQ(error.run_time_code(), 2);
  }
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAT")) << "nothing is created";
}

}  // namespace
}  // namespace murk::test
