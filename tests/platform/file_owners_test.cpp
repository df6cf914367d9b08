// Files and folders made or rewritten by any program stay usable by the user the nodes run as,
// whoever runs the program: root, the nodes' user, or a sysop account sharing its group.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "support/board_users.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Bbs_User;
using test::Board_Group;
using test::Owner_And_Mode;
using test::Owner_Of;
using test::Run_As;
using test::Sysop_Account;
using test::Temp_Dir;

// The umask of the process for one test's span.
class With_Umask {
 public:
  explicit With_Umask(mode_t value) : before_(::umask(value)) {}
  ~With_Umask() { ::umask(before_); }
  With_Umask(const With_Umask&) = delete;
  With_Umask& operator=(const With_Umask&) = delete;

 private:
  mode_t before_;
};

// A directory of the board's: the given owner and mode, inside a temporary root others may enter.
std::string Board_Dir(const Temp_Dir& root, const std::string& name, uid_t uid, gid_t gid,
                      mode_t mode) {
  ::chmod(root.Path().c_str(), 0755);
  std::string dir = root / (name + "/");
  ::mkdir(dir.c_str(), 0700);
  ::chown(dir.c_str(), uid, gid);
  ::chmod(dir.c_str(), mode);
  return dir;
}

struct Made_By_Root_Case {
  const char* name;
  uid_t dir_uid;
  gid_t dir_gid;
  mode_t dir_mode;
  mode_t umask_value;
  Owner_And_Mode file;    // each new file
  Owner_And_Mode folder;  // the lock folder
};

class Made_By_Root : public testing::TestWithParam<Made_By_Root_Case> {};

// Every way the programs make a file (a rewrite's first write, an append, an empty file, a lock
// with its folder, its permanent file and the lock file itself) gives what the directory asks for.
TEST_P(Made_By_Root, Follow_Their_Directory) {
  MURK_SKIP_UNLESS_ROOT();
  const Made_By_Root_Case& c = GetParam();
  Temp_Dir root;
  const std::string dir = Board_Dir(root, "Lord", c.dir_uid, c.dir_gid, c.dir_mode);
  With_Umask umask_value(c.umask_value);

  Replace_File(dir + "MURKHOL3.DAT", "settings\r\n");
  Append_Text(dir + "LOGNOW.TXT", "news\r\n");
  Create_If_Missing(dir + "MURKPLAY.DAT");
  Replace_With_Copy(dir + "MURKPLAY.DAT", dir + "MURKBACK.DAT");
  const Lock_Context locks;
  File_Lock lock = Lock_File(locks, dir + "PLAYER.DAT");
  for (const char* name : {"MURKHOL3.DAT", "LOGNOW.TXT", "MURKPLAY.DAT", "MURKBACK.DAT",
                           "PLAYER.DAX", ".murklock/PLAYER.DAX"})
    EXPECT_EQ(Owner_Of(dir + name), c.file) << name << ": " << Describe(Owner_Of(dir + name));
  EXPECT_EQ(Owner_Of(dir + ".murklock"), c.folder) << Describe(Owner_Of(dir + ".murklock"));
}

constexpr uid_t Bbs = 64101;
INSTANTIATE_TEST_SUITE_P(
    Directories, Made_By_Root,
    testing::Values(Made_By_Root_Case{"owned_by_the_bbs_user",
                                      Bbs,
                                      Board_Group,
                                      0755,
                                      022,
                                      {Bbs, Board_Group, 0644},
                                      {Bbs, Board_Group, 0755}},
                    // The set-up that lets a sysop account and the nodes' user share the files.
                    Made_By_Root_Case{"shared_set_group_id",
                                      Bbs,
                                      Board_Group,
                                      02775,
                                      022,
                                      {Bbs, Board_Group, 0664},
                                      {Bbs, Board_Group, 02775}},
                    Made_By_Root_Case{"shared_with_a_strict_umask",
                                      Bbs,
                                      Board_Group,
                                      02770,
                                      077,
                                      {Bbs, Board_Group, 0660},
                                      {Bbs, Board_Group, 02770}},
                    Made_By_Root_Case{"root_s_own", 0, 0, 0755, 022, {0, 0, 0644}, {0, 0, 0755}}),
    [](const testing::TestParamInfo<Made_By_Root_Case>& param_info) {
      return param_info.param.name;
    });

TEST(File_Owners, Rewrites_Keep_The_Owner_Group_And_Mode_Of_The_File_They_Replace) {
  MURK_SKIP_UNLESS_ROOT();
  Temp_Dir root;
  const std::string dir = Board_Dir(root, "Lord", Bbs, Board_Group, 0755);
  const Owner_And_Mode lords{Bbs, Board_Group, 0640};
  for (const char* name : {"3RDPARTY.DAT", "MURKPLAY.DAT", "3RDPARTY.BAK"}) {
    Replace_File(dir + name, "LORD's own\r\n");
    ::chown((dir + name).c_str(), lords.uid, lords.gid);
    ::chmod((dir + name).c_str(), lords.mode);
  }
  Replace_File(dir + "3RDPARTY.DAT", "rewritten by root\r\n");
  Replace_File(dir + "LAIRTEMP.$$$", "the day's new database");
  Rename_File(dir + "LAIRTEMP.$$$", dir + "MURKPLAY.DAT");
  Replace_With_Copy(dir + "3RDPARTY.DAT", dir + "3RDPARTY.BAK");
  for (const char* name : {"3RDPARTY.DAT", "MURKPLAY.DAT", "3RDPARTY.BAK"})
    EXPECT_EQ(Owner_Of(dir + name), lords) << name << ": " << Describe(Owner_Of(dir + name));
  EXPECT_EQ(Read_File(dir + "MURKPLAY.DAT"), "the day's new database");
}

// A sysop account in the nodes' group, with the usual umask, in the set-group-ID directory the
// guide describes: what it makes and rewrites stays the group's, and the nodes' user writes it.
TEST(File_Owners, A_Sysop_Account_Sharing_The_Group_Leaves_Files_The_Nodes_Can_Write) {
  MURK_SKIP_UNLESS_ROOT();
  Temp_Dir root;
  const std::string dir = Board_Dir(root, "Lair", Bbs, Board_Group, 02775);
  Replace_File(dir + "MURKHOL3.DAT", "installed by the nodes' user\r\n");
  ::chown((dir + "MURKHOL3.DAT").c_str(), Bbs, Board_Group);
  ::chmod((dir + "MURKHOL3.DAT").c_str(), 0664);

  EXPECT_EQ(Run_As(Sysop_Account,
                   [&] {
                     Replace_File(dir + "MURKHOL3.DAT", "changed by the sysop\r\n");
                     Append_Text(dir + "MURKTALK.TXT", "gossip\r\n");
                     const Lock_Context locks;
                     File_Lock lock = Lock_File(locks, dir + "MURKPLAY.DAT");
                     return 0;
                   }),
            0);
  for (const char* name : {"MURKHOL3.DAT", "MURKTALK.TXT", ".murklock/MURKPLAY.DAX"})
    EXPECT_EQ(Owner_Of(dir + name), (Owner_And_Mode{Sysop_Account.uid, Board_Group, 0664}))
        << name << ": " << Describe(Owner_Of(dir + name));
  EXPECT_EQ(Owner_Of(dir + ".murklock"), (Owner_And_Mode{Sysop_Account.uid, Board_Group, 02775}));

  EXPECT_EQ(Run_As(Bbs_User,
                   [&] {
                     Replace_File(dir + "MURKHOL3.DAT", "read again by a node\r\n");
                     Append_Text(dir + "MURKTALK.TXT", "more gossip\r\n");
                     const Lock_Context locks;
                     File_Lock lock = Lock_File(locks, dir + "MURKPLAY.DAT");
                     return 0;
                   }),
            0);
  EXPECT_EQ(Read_File(dir + "MURKTALK.TXT"), "gossip\r\nmore gossip\r\n");
}

// What a refused open says, run as the nodes' user: the real file (inside .murklock/ when that is
// the one), its owner, and the command that mends it. A file that may not be written is neither
// written nor replaced by a rename, and a record file to be written says so when it is opened.
TEST(File_Owners, A_Refused_File_Is_Left_As_It_Was_And_Named_With_Its_Owner_And_Mend) {
  MURK_SKIP_UNLESS_ROOT();
  Temp_Dir root;
  const std::string dir = Board_Dir(root, "Lord", Bbs, Board_Group, 0755);
  Replace_File(dir + "3RDPARTY.DAT", "LORD's own\r\n");
  ::chown((dir + "3RDPARTY.DAT").c_str(), Bbs, Board_Group);
  ::chmod((dir + "3RDPARTY.DAT").c_str(), 0444);
  // Root's, as an earlier convmurk run by root left it.
  Replace_File(dir + "MURKPLAY.DAT", std::string(108, 'x'));
  ::chown((dir + "MURKPLAY.DAT").c_str(), 0, 0);
  // The lock folder as an earlier version run by root left it.
  ::mkdir((dir + ".murklock").c_str(), 0755);
  Replace_File(dir + ".murklock/PLAYER.DAX", "");
  const std::string user = std::to_string(Bbs) + ":" + std::to_string(Board_Group);

  struct Refusal {
    const char* what;
    std::function<void()> attempt;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"rewrite of a read-only file", [&] { Replace_File(dir + "3RDPARTY.DAT", "changed\r\n"); },
       "Run-time error 5 (file access denied) opening 3RDPARTY.DAT in " + dir + "; " + dir +
           "3RDPARTY.DAT is not writable, though it is yours; mend it with: chmod u+w " + dir +
           "3RDPARTY.DAT"},
      {"rename over it",
       [&] {
         Replace_File(dir + "3RDPARTY.xyz", "changed\r\n");
         Rename_File(dir + "3RDPARTY.xyz", dir + "3RDPARTY.DAT");
       },
       "Run-time error 5 (file access denied) opening 3RDPARTY.DAT in " + dir + "; " + dir +
           "3RDPARTY.DAT is not writable, though it is yours; mend it with: chmod u+w " + dir +
           "3RDPARTY.DAT"},
      {"record file to be written",
       [&] { Record_File file(dir + "MURKPLAY.DAT", 108, Record_File::Mode::Read_Write); },
       "Run-time error 5 (file access denied) opening MURKPLAY.DAT in " + dir + "; " + dir +
           "MURKPLAY.DAT belongs to root:root, not to " + std::to_string(Bbs) +
           " who runs this; mend it with: chown " + user + " " + dir + "MURKPLAY.DAT"},
      {"lock in an old folder",
       [&] {
         const Lock_Context locks;
         File_Lock lock = Lock_File(locks, dir + "PLAYER.DAT");
       },
       "Run-time error 5 (file access denied) opening PLAYER.DAX in " + dir + ".murklock/; " + dir +
           ".murklock/PLAYER.DAX belongs to root:root, not to " + std::to_string(Bbs) +
           " who runs this; mend it with: chown -R " + user + " " + dir + ".murklock/"},
  };
  for (const Refusal& refusal : refusals) {
    const int code = Run_As(Bbs_User, [&] {
      try {
        refusal.attempt();
      } catch (const Io_Error& error) {
        if (error.what() == refusal.message && error.run_time_code() == 5) return 0;
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
      }
      return 1;
    });
    EXPECT_EQ(code, 0) << refusal.what << ": expected\n" << refusal.message;
  }
  EXPECT_EQ(Read_File(dir + "3RDPARTY.DAT"), "LORD's own\r\n");
  EXPECT_EQ(Owner_Of(dir + "3RDPARTY.DAT"), (Owner_And_Mode{Bbs, Board_Group, 0444}));
  // Reading needs no more than reading.
  EXPECT_EQ(Run_As(Bbs_User,
                   [&] {
                     Record_File file(dir + "MURKPLAY.DAT", 108, Record_File::Mode::Read_Only);
                     return file.Record_Count() == 1 ? 0 : 1;
                   }),
            0);
}

}  // namespace
}  // namespace murk
