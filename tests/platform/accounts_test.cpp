// The accounts of a board's users, and the folders no program of ours keeps files in.
#include "platform/accounts.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/board_users.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Bbs_User;
using test::Temp_Dir;

TEST(Accounts, System_Folders_Are_Told_By_Their_Place_Links_Followed) {
  Temp_Dir dir;
  std::filesystem::create_directory_symlink("/usr/bin", dir / "bin");
  // Whole folder names count, from the root down: /usrlocal/ merely begins like /usr, and usr/bin/
  // inside the temporary folder is not the system's. A missing final slash, as in /bin, makes no
  // difference.
  const struct {
    std::string dir;
    bool system;
  } cases[] = {
      {"/usr/bin/", true},       {"/usr/local/bin/", true}, {"/bin", true},
      {"/usr/games/", true},     {"/etc/", true},           {"/bbs/doors/murk/", false},
      {"/opt/bbs/lair/", false}, {"/usrlocal/", false},     {dir / "usr/bin/", false},
      {dir / "bin/", true},  // a link to a system folder is one
  };
  for (const auto& c : cases)
    EXPECT_EQ(Is_System_Folder(c.dir), c.system) << c.dir;
}

TEST(Accounts, Root_Acts_As_Another_Account_In_A_Child_And_Gets_Its_Answer) {
  MURK_SKIP_UNLESS_ROOT();
  const Account bbs{static_cast<long>(Bbs_User.uid), static_cast<long>(Bbs_User.gid), "bbs", "bbs"};
  EXPECT_EQ(Run_As_Account(bbs, [] { return std::to_string(::geteuid()); }),
            std::to_string(Bbs_User.uid));
  // The change of user must end with the child; if it leaked into this process, the chmod and
  // chown steps below would no longer run as root.
  EXPECT_EQ(::geteuid(), 0u) << "this process stays root";
  // An exception cannot cross from one process to another by itself, so this checks that a failure
  // in the child is raised again here with its text intact.
  try {
    Run_As_Account(bbs, []() -> std::string { throw std::runtime_error("refused here"); });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "refused here");
  }

  // Mode 0755 lets others enter but only the owner write, so the first answer is no. The chown
  // then changes nothing but the ownership, and that alone turns the answer to yes.
  Temp_Dir dir;
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_FALSE(May_Write_Folder_As(bbs, dir.Path())) << "root's folder";
  ::chown(dir.Path().c_str(), Bbs_User.uid, Bbs_User.gid);
  EXPECT_TRUE(May_Write_Folder_As(bbs, dir.Path()));

  // A user number given as text is accepted as well as a name.
  const std::optional<Account> by_number = Find_Account(std::to_string(Bbs_User.uid));
  ASSERT_TRUE(by_number);
  EXPECT_EQ(by_number->uid, static_cast<long>(Bbs_User.uid));
  ASSERT_TRUE(Find_Account("root"));
  EXPECT_TRUE(Find_Account("root")->Is_Root());
  EXPECT_FALSE(Find_Account("no-such-user-of-ours"));
  // Relies on the chown above, which gave the folder to the board's user.
  EXPECT_EQ(Owner_Account(dir.Path())->uid, static_cast<long>(Bbs_User.uid));
}

}  // namespace
}  // namespace murk
