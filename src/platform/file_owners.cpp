#include "platform/file_owners.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"

namespace murk {
namespace {

std::string directory_of(const std::string& path) {
  std::string dir = Directory_Of(path);
  return dir.empty() ? "." : dir;
}

}  // namespace

void Settle_New(int fd, const std::string& path) {
  struct stat made;
  struct stat dir;
  if (::fstat(fd, &made) != 0 || ::stat(directory_of(path).c_str(), &dir) != 0) return;
  const bool folder = S_ISDIR(made.st_mode);
  bool changed = false;
  if (::geteuid() == 0 && (made.st_uid != dir.st_uid || made.st_gid != dir.st_gid) &&
      ::fchown(fd, dir.st_uid, dir.st_gid) == 0) {
    made.st_uid = dir.st_uid;
    made.st_gid = dir.st_gid;
    changed = true;  // a change of owner may take the set-group-ID mark off
  }
  mode_t mode = made.st_mode & 07777;
  if (made.st_gid == dir.st_gid && (dir.st_mode & S_IWGRP) != 0)
    mode |= S_IRGRP | S_IWGRP | (folder ? S_IXGRP : 0);
  if (folder && (dir.st_mode & S_ISGID) != 0) mode |= S_ISGID;
  if (changed || mode != (made.st_mode & 07777)) (void)::fchmod(fd, mode);
}

void Settle_New_Link(const std::string& path) {
  struct stat made;
  struct stat dir;
  if (::geteuid() != 0 || ::lstat(path.c_str(), &made) != 0 ||
      ::stat(directory_of(path).c_str(), &dir) != 0)
    return;
  if (made.st_uid != dir.st_uid || made.st_gid != dir.st_gid)
    (void)::lchown(path.c_str(), dir.st_uid, dir.st_gid);
}

void Keep_Owner(int fd, const struct stat& replaced) {
  struct stat made;
  if (::fstat(fd, &made) != 0) return;
  if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
      ::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  (void)::fchmod(fd, replaced.st_mode & 07777);
}

int Open_Or_Create(const std::string& path, int flags) {
  for (int attempt = 0;; ++attempt) {
    int fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      Settle_New(fd, path);
      return fd;
    }
    if (errno != EEXIST) return fd;
    // EEXIST after ENOENT: another process made it meanwhile, or a symbolic link points to
    // nothing; after a few rounds the link's target is made as an open through it makes it.
    if (attempt >= 2) return ::open(path.c_str(), flags | O_CREAT, 0666);
  }
}

int Write_Refusal(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return 0;
  const int error = errno;
  return error == EACCES || error == EPERM || error == EROFS ? error : 0;
}

}  // namespace murk
