/*
 * Looks up users and groups and finds out what an account may do with a folder. Lookups end in
 * account_of, which falls back to the number where the system knows no name. Run_As_Account forks,
 * so the change of identity stays in the child, and the answer returns as text through a pipe;
 * May_Write_Folder_As is built on it.
 */
#include "platform/accounts.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

namespace murk {
namespace {

// The strings in the returned entry point into `buffer`, so the caller must keep it alive and
// unchanged while using them. An entry too big for the buffer counts as unknown.
std::optional<passwd> user_entry(uid_t uid, std::vector<char>& buffer) {
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return entry;
}

std::string group_name(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->gr_name;
  return std::to_string(gid);
}

std::string user_name(uid_t uid) {
  std::vector<char> buffer(16384);
  const std::optional<passwd> entry = user_entry(uid, buffer);
  return entry ? std::string(entry->pw_name) : std::to_string(uid);
}

Account account_of(uid_t uid, gid_t gid) {
  return {static_cast<long>(uid), static_cast<long>(gid), user_name(uid), group_name(gid)};
}

// The account's groups: those the user database gives a named user, else its primary group.
std::vector<gid_t> groups_of(const Account& account) {
  std::vector<char> buffer(16384);
  const std::optional<passwd> entry = user_entry(static_cast<uid_t>(account.uid), buffer);
  if (entry) {
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When the list is too short, the call fails and sets count to the number needed: with 80
    // groups the first round turns 64 into 80 and the second succeeds. The last resize trims the
    // spare places.
    while (::getgrouplist(entry->pw_name, static_cast<gid_t>(account.gid), groups.data(), &count) <
           0)
      groups.resize(static_cast<std::size_t>(count));
    groups.resize(static_cast<std::size_t>(count));
    return groups;
  }
  return {static_cast<gid_t>(account.gid)};
}

}  // namespace

Account Current_Account() {
  return account_of(::geteuid(), ::getegid());
}

std::optional<Account> Find_Account(const std::string& name_or_number) {
  if (name_or_number.empty()) return std::nullopt;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwnam_r(name_or_number.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr)
    return account_of(found->pw_uid, found->pw_gid);
  // Reached only when no user has this name, so a name made of digits wins over a number. Nine
  // digits at most keep stoul and uid_t from overflowing.
  if (name_or_number.find_first_not_of("0123456789") != std::string::npos ||
      name_or_number.size() > 9)
    return std::nullopt;
  const auto uid = static_cast<uid_t>(std::stoul(name_or_number));
  const std::optional<passwd> numbered = user_entry(uid, buffer);
  // A number without a user takes itself as group: 1234 gives uid 1234 and gid 1234.
  return account_of(uid, numbered ? numbered->pw_gid : static_cast<gid_t>(uid));
}

std::optional<Account> Owner_Account(const std::string& path) {
  struct stat info;
  if (::stat(path.empty() ? "." : path.c_str(), &info) != 0) return std::nullopt;
  return account_of(info.st_uid, info.st_gid);
}

std::string Run_As_Account(const Account& account, const std::function<std::string()>& body) {
  // No fork here, so an exception from `body` reaches the caller with its own type.
  if (static_cast<uid_t>(account.uid) == ::geteuid()) return body();
  if (::geteuid() != 0) throw std::runtime_error("only root may act as another user");
  const std::vector<gid_t> groups = groups_of(account);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    throw std::system_error(error, std::generic_category(), "fork");
  }
  if (pid == 0) {
    ::close(ends[0]);
    int code = 125;
    std::string text = "cannot act as " + account.name;
    // The user changes last: once root is given up, the groups can no longer be set. Setting the
    // real, effective and saved ids leaves the child no way back.
    if (::setgroups(groups.size(), groups.data()) == 0 &&
        ::setresgid(static_cast<gid_t>(account.gid), static_cast<gid_t>(account.gid),
                    static_cast<gid_t>(account.gid)) == 0 &&
        ::setresuid(static_cast<uid_t>(account.uid), static_cast<uid_t>(account.uid),
                    static_cast<uid_t>(account.uid)) == 0) {
      try {
        text = body();
        code = 0;
      } catch (const std::exception& error) {
        text = error.what();
        code = 70;
      }
    }
    for (std::string_view rest = text; !rest.empty();) {
      const ssize_t n = ::write(ends[1], rest.data(), rest.size());
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::_exit(code);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[4096];
  // Read to the end before waitpid: a child whose text overfills the pipe would block in write
  // while the parent waited for it. The end shows only because the parent has closed its own write
  // end.
  for (;;) {
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(text);
  return text;
}

bool May_Write_Folder_As(const Account& account, const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  // A failure to take on the account throws; it does not come back as "no".
  return Run_As_Account(account, [&] {
           return std::string(
               ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? "yes" : "no");
         }) == "yes";
}

bool May_Run(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

bool Is_System_Folder(const std::string& dir) {
  // The added slash makes whole names match: /usr becomes /usr/ and fits, /usrlocal/ does not.
  auto under_system = [](std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    for (const std::string_view top : {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/",
                                       "/libx32/", "/etc/", "/boot/", "/dev/", "/proc/", "/sys/"})
      if (path.starts_with(top)) return true;
    return false;
  };
  if (under_system(std::filesystem::path(dir).lexically_normal().string())) return true;
  std::error_code error;
  // The second look follows symbolic links, so a harmless-looking name that leads into /usr is
  // caught. A folder that cannot be resolved is judged by its spelling alone.
  const std::filesystem::path real = std::filesystem::canonical(dir.empty() ? "." : dir, error);
  return !error && under_system(real.string());
}

}  // namespace murk
