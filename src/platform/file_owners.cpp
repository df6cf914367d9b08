#include "platform/file_owners.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/accounts.hpp"
#include "platform/files.hpp"

namespace murk {
namespace {

std::string directory_of(const std::string& path) {
  std::string dir = Directory_Of(path);
  return dir.empty() ? "." : dir;
}

// A path as a shell takes it back: as it is when it holds nothing a shell reads otherwise.
std::string shell_word(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._-+:@%,=").find(c) != std::string_view::npos);
  if (plain) return path;
  std::string quoted = "'";
  for (const char c : path)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool usable(const std::string& path, bool folder) {
  return ::faccessat(AT_FDCWD, path.c_str(), folder ? W_OK | X_OK : R_OK | W_OK, AT_EACCESS) == 0;
}

// Whether the folder holds an entry that belongs to `uid`.
bool holds_entries_of(const std::string& folder, uid_t uid) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    struct stat info;
    if (name != "." && name != ".." &&
        ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_uid == uid) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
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

std::optional<std::string> Write_Fault(const std::string& path) {
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  const bool folder = exists ? S_ISDIR(info.st_mode) : path.ends_with('/');
  if (exists ? usable(path, folder) : usable(directory_of(path), true)) return std::nullopt;
  const std::string advice = Access_Advice(path);
  if (!advice.empty()) return advice.substr(2);
  return (exists ? path : directory_of(path)) + " may not be written (a read-only file system?)";
}

std::string Access_Advice(const std::string& path) {
  const uid_t me = ::geteuid();
  if (me == 0) return "";
  // The file when it is the one refused, else the folder it stands in (which refused to make it,
  // or to rename it).
  std::string refused = path;
  struct stat info;
  bool found = ::lstat(path.c_str(), &info) == 0;
  if (!found || usable(path, S_ISDIR(info.st_mode))) {
    refused = directory_of(path);
    found = ::stat(refused.c_str(), &info) == 0;
    if (!found || usable(refused, true)) return "";
  }
  const bool folder = S_ISDIR(info.st_mode);
  if (info.st_uid == me)
    return "; " + refused + " is not writable, though it is yours; mend it with: chmod u+w" +
           (folder ? "x " : " ") + shell_word(refused);
  // What an earlier run by another user left (a lock folder made by root, say) is mended at once:
  // a folder with the whole of its contents when it holds more of that owner's, a file together
  // with its folder when that is the owner's too and unusable as well.
  std::string mended = refused;
  std::string recursive;
  const std::string parent = directory_of(refused);
  struct stat dir;
  if (folder ? holds_entries_of(refused, info.st_uid)
             : ::stat(parent.c_str(), &dir) == 0 && dir.st_uid == info.st_uid &&
                   !usable(parent, true)) {
    if (!folder) mended = parent;
    recursive = "-R ";
  }
  const Account user = Current_Account();
  const std::optional<Account> owner = Owner_Account(refused);
  return "; " + refused + " belongs to " + (owner ? owner->Owner_Text() : "another user") +
         ", not to " + user.name + " who runs this; mend it with: chown " + recursive +
         user.Owner_Text() + " " + shell_word(mended);
}

}  // namespace murk
