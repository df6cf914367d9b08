/*
 * Lets a test running as root act as another user, and set or read who owns a file. Run_As forks
 * and the child goes through Become before the body runs, so the test's own process keeps its ids.
 * The body's result comes back as the child's exit code.
 */
#include "support/board_users.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

namespace murk::test {

void Become(const Board_User& user) noexcept {
  // The user id goes last: once root is given up, the groups could no longer be changed.
  if (::setgroups(user.groups.size(), user.groups.data()) != 0 ||
      ::setresgid(user.gid, user.gid, user.gid) != 0 ||
      ::setresuid(user.uid, user.uid, user.uid) != 0)
    ::_exit(125);
}

int Run_As(const Board_User& user, const std::function<int()>& body, mode_t umask_value) {
  // Text still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    Become(user);
    ::umask(umask_value);
    int code = 126;
    try {
      code = body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "as user %u: %s\n", static_cast<unsigned>(user.uid), error.what());
    }
    // _exit does not flush stdio, so the body's messages would be lost without this.
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal gives 128 plus its number: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Give_To(const std::string& path, uid_t uid, gid_t gid) {
  namespace fs = std::filesystem;
  (void)::lchown(path.c_str(), uid, gid);
  // symlink_status keeps a link to a directory from being walked into.
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path))
    (void)::lchown(entry.path().c_str(), uid, gid);
}

void Give_To(const std::string& path, const Board_User& user) {
  Give_To(path, user.uid, user.gid);
}

Owner_And_Mode Owner_Of(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

std::string Describe(const Owner_And_Mode& owner) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(owner.mode));
  return std::to_string(owner.uid) + ":" + std::to_string(owner.gid) + " " + mode;
}

}  // namespace murk::test
