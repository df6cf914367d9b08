#include "platform/lock_primitives.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/file_owners.hpp"
#include "platform/io_error.hpp"
#include "platform/posix_fd.hpp"

namespace murk {

namespace {

// The times compared are the kernel's boot time in whole seconds plus the process's start in
// clock ticks, against a file's time of writing: they may differ by this much for one moment.
constexpr std::int64_t Process_Start_Slack_Ms = 1500;

// When the process started, in milliseconds since the epoch, where the system tells (Linux's
// /proc); nothing elsewhere.
std::optional<std::int64_t> Process_Start_Ms(long pid) {
  auto read_small = [](const std::string& path) {
    std::string text(4096, '\0');
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::string();
    const ssize_t n = ::read(fd.get(), text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
  };
  // Field 22 of /proc/<pid>/stat, counted after the command name's closing parenthesis (the name
  // itself may hold blanks and parentheses).
  const std::string stat = read_small("/proc/" + std::to_string(pid) + "/stat");
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  for (int field = 2; field < 22 && at != std::string::npos; ++field)
    at = stat.find(' ', at + 1);
  if (at == std::string::npos) return std::nullopt;
  const unsigned long long ticks = std::strtoull(stat.c_str() + at + 1, nullptr, 10);
  const std::string boot = read_small("/proc/stat");
  const std::size_t btime = boot.find("\nbtime ");
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (btime == std::string::npos || per_second <= 0) return std::nullopt;
  const long long boot_seconds = std::strtoll(boot.c_str() + btime + 7, nullptr, 10);
  return boot_seconds * 1000 + static_cast<std::int64_t>(ticks * 1000 / per_second);
}

}  // namespace

struct Lock_Handle_Access {
  static int fd(const Lock_Handle& handle) { return handle.fd_; }
  static Lock_Handle make(int fd) { return Lock_Handle(fd); }
};

namespace {

File_Identity identity(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Removes whatever stands at `name` in `dir_fd` (a file or an empty directory).
void remove_at(int dir_fd, const char* name, const std::string& reported) {
  if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return;
  if ((errno == EISDIR || errno == EPERM) && ::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0) return;
  throw Io_Error("deleting", reported, errno);
}

// The gate directory, opened as a directory and never through a link; made, and settled as a new
// folder of `dir`, when missing. Its failures name the folder itself.
int open_gate_dir(const std::string& dir, const std::string& gate_dir) {
  const std::string parent = dir.empty() ? "." : dir;
  const std::string reported = dir + gate_dir;
  Fd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent_fd.get() < 0) throw Io_Error("opening", parent, errno);
  bool made = false;
  for (int attempt = 0;; ++attempt) {
    int fd = ::openat(parent_fd.get(), gate_dir.c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      if (made) Settle_New(fd, reported);
      return fd;
    }
    if (attempt >= 3) throw Io_Error("creating", reported, errno);
    if (errno == ENOENT) {
      if (::mkdirat(parent_fd.get(), gate_dir.c_str(), 0777) == 0)
        made = true;
      else if (errno != EEXIST)
        throw Io_Error("creating", reported, errno);
    } else if (errno == ELOOP || errno == ENOTDIR) {
      // Something that is no directory of ours stands where the gates live: it goes.
      remove_at(parent_fd.get(), gate_dir.c_str(), reported);
    } else {
      throw Io_Error("opening", reported, errno);
    }
  }
}

// One byte per part, locked through the open file (not the process), so two opens in one process
// exclude each other as two processes do, and the lock goes when the file is closed.
int lock_part(const Lock_Handle& handle, Lock_Part part, short type, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(part);  // one byte per part
  range.l_len = 1;
  return ::fcntl(Lock_Handle_Access::fd(handle), wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
}

// The byte of a file that carries the mark of its maker's life.
constexpr off_t Life_Byte = 0;

// Ignores the timer's signal: it is there only to cut a kernel wait short.
extern "C" void on_wait_timer(int) {}

}  // namespace

void Lock_Handle::Close() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Name_Seen Look_At_Name(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw Io_Error("reading", path, errno);
  }
  return {S_ISREG(info.st_mode) ? Name_Seen::Kind::Regular : Name_Seen::Kind::Other,
          identity(info)};
}

std::optional<File_Identity> Create_New_File(const std::string& path, std::string_view content) {
  // O_EXCL makes the test and the creation one step, and fails on a link without following it.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    if (errno == EEXIST) return std::nullopt;
    throw Io_Error("creating", path, errno);
  }
  Settle_New(fd.get(), path);
  struct stat info;
  if (::write(fd.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
      ::fstat(fd.get(), &info) != 0) {
    int error = errno;
    ::unlink(path.c_str());
    throw Io_Error("writing", path, error);
  }
  return identity(info);
}

Link_Result Link_New_Name(const std::string& existing, const std::string& new_name) {
  if (::link(existing.c_str(), new_name.c_str()) == 0) return Link_Result::Linked;
  if (errno == EEXIST) return Link_Result::Name_Taken;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK)
    return Link_Result::Not_Supported;
  throw Io_Error("creating", new_name, errno);
}

bool Move_Name(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno == ENOENT && Look_At_Name(from).kind == Name_Seen::Kind::Missing) return false;
  throw Io_Error("renaming", to, errno);
}

std::optional<std::uint64_t> Plain_File_Size(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool Process_Running(long pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

std::string Read_Start_Of(const std::string& path, std::size_t size) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  std::string start(size, '\0');
  ssize_t n = ::pread(fd.get(), start.data(), size, 0);
  start.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return start;
}

bool Remove_Name(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  if ((errno == EISDIR || errno == EPERM) && ::rmdir(path.c_str()) == 0) return true;
  throw Io_Error("deleting", path, errno);
}

Lock_Handle Open_Gate(const std::string& dir, const std::string& gate_dir,
                      const std::string& name) {
  Fd gates(open_gate_dir(dir, gate_dir));
  const std::string reported = dir + gate_dir + "/" + name;
  for (int attempt = 0;; ++attempt) {
    // Opened for writing (a record lock that excludes needs it; nothing is ever written), never
    // through a link, and without waiting should a FIFO stand there.
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const char* operation = "opening";
    int fd = ::openat(gates.get(), name.c_str(), Flags);
    if (fd < 0 && errno == ENOENT) {
      operation = "creating";
      fd = ::openat(gates.get(), name.c_str(), Flags | O_CREAT | O_EXCL, 0666);
      if (fd >= 0) Settle_New(fd, reported);
      if (fd < 0 && errno == EEXIST && attempt < 3) continue;  // made by another process meanwhile
    }
    if (fd >= 0) {
      struct stat info;
      // A plain file with one name: a hard link to another file is not taken for it.
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1)
        return Lock_Handle_Access::make(fd);
      ::close(fd);
      errno = EINVAL;
    }
    if (attempt >= 3) throw Io_Error(operation, reported, errno);
    if (errno == ELOOP || errno == EINVAL || errno == EISDIR || errno == ENXIO)
      remove_at(gates.get(), name.c_str(), reported);
    else
      throw Io_Error(operation, reported, errno);
  }
}

std::uint64_t Read_Gate_Word(const Lock_Handle& handle, int slot) {
  unsigned char bytes[8] = {};
  const off_t at = static_cast<off_t>(slot) * 8;
  if (::pread(Lock_Handle_Access::fd(handle), bytes, sizeof bytes, at) != sizeof bytes) return 0;
  std::uint64_t value = 0;
  for (int n = 7; n >= 0; --n)
    value = value << 8 | bytes[n];
  return value;
}

void Write_Gate_Word(const Lock_Handle& handle, int slot, std::uint64_t value) noexcept {
  unsigned char bytes[8];
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(value);
    value >>= 8;
  }
  const off_t at = static_cast<off_t>(slot) * 8;
  [[maybe_unused]] ssize_t written =
      ::pwrite(Lock_Handle_Access::fd(handle), bytes, sizeof bytes, at);
}

File_Identity Identity_Of(const Lock_Handle& handle) {
  struct stat info;
  if (::fstat(Lock_Handle_Access::fd(handle), &info) != 0) return {};
  return identity(info);
}

Kernel_Lock Try_Kernel_Lock(Lock_Handle& handle, Lock_Part part, const std::string& lock_path) {
  for (;;) {
    if (lock_part(handle, part, F_WRLCK, false) == 0) return Kernel_Lock::Taken;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return Kernel_Lock::Busy;
    throw Io_Error("locking", lock_path, errno);
  }
}

Kernel_Lock Wait_Kernel_Lock(Lock_Handle& handle, Lock_Part part, int slice_ms,
                             const std::string& lock_path) {
  // A timer signal without SA_RESTART cuts the blocking lock short, so the waiter gets back
  // control to look at the time and at the host's requests. It repeats, so a timer that fires
  // before the lock has begun to wait is followed by another.
  struct sigaction quiet {};
  quiet.sa_handler = on_wait_timer;
  sigemptyset(&quiet.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGALRM, &quiet, &previous);
  const timeval slice{slice_ms / 1000, static_cast<suseconds_t>(slice_ms % 1000) * 1000};
  itimerval timer{slice, slice};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  const int result = lock_part(handle, part, F_WRLCK, true);
  const int error = errno;
  // The timer stops before its handler goes, so no late tick meets the old disposition.
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  if (result == 0) return Kernel_Lock::Taken;
  if (error == EINTR) return Kernel_Lock::Interrupted;
  throw Io_Error("locking", lock_path, error);
}

void Release_Kernel_Lock(Lock_Handle& handle, Lock_Part part) noexcept {
  lock_part(handle, part, F_UNLCK, false);
}

Lock_Handle Keep_Life_Mark(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw Io_Error("opening", path, errno);
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = Life_Byte;
  range.l_len = 1;
  while (::fcntl(fd.get(), F_OFD_SETLK, &range) != 0)
    if (errno != EINTR) throw Io_Error("locking", path, errno);
  return Lock_Handle_Access::make(fd.release());
}

bool Life_Mark_Held(const std::string& path, long pid) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return Process_Running(pid);
  struct flock range {};
  range.l_type = F_WRLCK;  // anyone's lock on the byte stands in its way
  range.l_whence = SEEK_SET;
  range.l_start = Life_Byte;
  range.l_len = 1;
  if (::fcntl(fd.get(), F_OFD_GETLK, &range) != 0) return Process_Running(pid);
  if (range.l_type != F_UNLCK) return true;
  // No mark: either a process that has since been given the dead maker's id runs, or the maker
  // itself runs and has made the file but not marked it yet. When the file was written (once, as
  // it was made) tells them apart: a process started after that is another one.
  if (!Process_Running(pid)) return false;
  const std::optional<std::int64_t> started = Process_Start_Ms(pid);
  const std::int64_t written =
      std::int64_t{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000;
  return !started || *started <= written + Process_Start_Slack_Ms;
}

bool Pause_Ms(int ms) {
  timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  return ::nanosleep(&wait, nullptr) == 0;
}

bool Pause_Us(int us) {
  timespec wait{us / 1000000, static_cast<long>(us % 1000000) * 1000L};
  return ::nanosleep(&wait, nullptr) == 0;
}

long Own_Process_Id() {
  return static_cast<long>(::getpid());
}

}  // namespace murk
