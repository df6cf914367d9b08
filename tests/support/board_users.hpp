#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A board as it runs: the nodes as an unprivileged user while the sysop's tools run as root, or as
// a sysop account that shares the nodes' group. The tests run as root and drop to such a user in a
// forked child; without root they are skipped.
//
//   MURK_SKIP_UNLESS_ROOT();
//   Give_To(dir.Path(), Bbs_User);
//   EXPECT_EQ(Run_As(Bbs_User, [&] { return Visit(...) ? 0 : 1; }), 0);
namespace murk::test {

struct Board_User {
  uid_t uid;
  gid_t gid;                  // the primary group
  std::vector<gid_t> groups;  // every group, the primary one included
};

// Users and groups no entry of the system's user database names, so nothing on the machine owns
// their files: the nodes' user with a group of its own, and the sysop's account, which belongs to
// that group too (a board's usual way of sharing the files).
inline constexpr gid_t Board_Group = 64100;
inline const Board_User Bbs_User{64101, Board_Group, {Board_Group}};
inline const Board_User Sysop_Account{64102, 64102, {64102, Board_Group}};

#define MURK_SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as the users of a board"

// In a child after fork: takes on the user's groups and ids, or ends the child with 125. Makes
// only async-signal-safe calls.
void Become(const Board_User& user) noexcept;

// Runs `body` in a forked child as `user` (the umask given, the usual 022 by default) and returns
// the code `body` returned (125 when the child could not become the user, 126 when `body` threw).
// Assertions inside `body` do not reach the test: return a code, or print what went wrong.
int Run_As(const Board_User& user, const std::function<int()>& body, mode_t umask_value = 022);

// The owner, group and mode of everything from `path` down are the user's: as a sysop's chown -R
// leaves them.
void Give_To(const std::string& path, const Board_User& user);
void Give_To(const std::string& path, uid_t uid, gid_t gid);

struct Owner_And_Mode {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;  // the permission bits with the set-id marks
  bool operator==(const Owner_And_Mode&) const = default;
};
// What stands at `path` (not following a link); nothing when the name is missing.
Owner_And_Mode Owner_Of(const std::string& path);
// "uid:gid 0640", for a test's messages.
std::string Describe(const Owner_And_Mode& owner);

}  // namespace murk::test
