#include "common/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/numbers.hpp"

// The protocol, among our own processes:
//  - A lock file is made complete (marker line written, kernel lock taken) before it gets its name,
//    by linking an unnamed or temporary file to the lock name; link() fails when the name exists,
//    so creation is atomic and a lock file of ours is never seen without its kernel lock.
//  - Releasing deletes the name first and closes afterwards, so a waiter that gets the kernel lock
//    of a file that still has the name knows its holder died without releasing.
//  - A waiter only ever takes over a lock file while it holds that file's kernel lock and has
//    checked that the file still has the name; so two waiters can never both take it.
// A lock file without our marker was made by another program, which only tests for existence;
// it is respected for Stale_Lock_Ms and then taken over the same way.
namespace murk {
namespace {

constexpr std::string_view Marker_Prefix = "murkhol3 ";
constexpr int First_Sleep_Ms = 2;
constexpr int Longest_Sleep_Ms = 50;

std::string marker_line() {
  return std::string(Marker_Prefix) + std::to_string(::getpid()) + "\r\n";
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void sleep_ms(int ms) {
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Takes the kernel lock, waiting for it when `wait` is set. False when another open file holds it.
bool kernel_lock(int fd, bool wait, const std::string& path) {
  for (;;) {
    if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    throw Io_Error("locking", path, errno);
  }
}

void write_marker(int fd, const std::string& path) {
  // Written over the old content and then cut to length, so the file never lacks the marker.
  std::string marker = marker_line();
  if (::pwrite(fd, marker.data(), marker.size(), 0) != static_cast<ssize_t>(marker.size()) ||
      ::ftruncate(fd, static_cast<off_t>(marker.size())) != 0)
    throw Io_Error("writing", path, errno);
}

bool has_marker(int fd) {
  char start[16] = {};
  ssize_t n = ::pread(fd, start, Marker_Prefix.size(), 0);
  return n == static_cast<ssize_t>(Marker_Prefix.size()) &&
         std::string_view(start, Marker_Prefix.size()) == Marker_Prefix;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A complete lock file of ours (marker written, kernel lock held) waiting to be given the lock
// name. It is made once per Lock_File call and offered again on every try, so waiters that keep
// losing the race make no new files.
class Candidate {
 public:
  explicit Candidate(std::string lock_path) : lock_path_(std::move(lock_path)) {}
  ~Candidate() { drop_temporary(); }
  Candidate(const Candidate&) = delete;
  Candidate& operator=(const Candidate&) = delete;

  // True when it now is the lock file; false when the name is taken.
  bool Link() {
    if (fd_.get() < 0) make();
    if (temporary_.empty()) {
      std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lock_path_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
      if (errno == EEXIST) return false;
      // No /proc, or a file system that cannot link unnamed files: a named temporary file.
      make_named();
    }
    if (::link(temporary_.c_str(), lock_path_.c_str()) == 0) {
      drop_temporary();
      return true;
    }
    if (errno == EEXIST) return false;
    throw Io_Error("creating", lock_path_, errno);
  }
  Fd Take() { return std::move(fd_); }

 private:
  std::string directory() const {
    std::string dir = Directory_Of(lock_path_);
    return dir.empty() ? "." : dir;
  }
  void ready(const std::string& name) {
    std::string marker = marker_line();
    if (::write(fd_.get(), marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
      throw Io_Error("writing", name, errno);
    kernel_lock(fd_.get(), false, name);
  }
  void make() {
    fd_ = Fd(::open(directory().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (fd_.get() < 0) return make_named();
    ready(lock_path_);
  }
  void make_named() {
    fd_ = Fd();
    for (int n = 0; fd_.get() < 0; ++n) {
      temporary_ = directory() + "/.~lock." + std::to_string(::getpid()) + "." + std::to_string(n);
      fd_ = Fd(::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd_.get() < 0 && (errno != EEXIST || n >= 1000)) {
        int error = errno;
        temporary_.clear();
        throw Io_Error("creating", lock_path_, error);
      }
    }
    ready(temporary_);
  }
  void drop_temporary() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  std::string lock_path_;
  std::string temporary_;  // the named temporary file, when unnamed ones cannot be linked
  Fd fd_;
};

// What an existing lock file turned out to be.
struct Probe {
  enum class Kind { Gone, Live, Ours_Dead, Foreign } kind = Kind::Gone;
  Fd fd;  // held with its kernel lock for Ours_Dead and Foreign
  bool writable = false;
  bool name_taken = false;  // Gone: another file has the name meanwhile
  struct stat id {};
};

Fd open_existing(const std::string& path, bool& writable) {
  writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0 && errno != ENOENT) throw Io_Error("opening", path, errno);
  return Fd(fd);
}

// After the kernel lock of `probe.fd` was taken: is it still the file at `path`, and whose?
void classify(Probe& probe, const std::string& path) {
  struct stat named;
  if (::fstat(probe.fd.get(), &probe.id) != 0) throw Io_Error("reading", path, errno);
  bool has_name = ::lstat(path.c_str(), &named) == 0;
  if (!has_name || !same_file(named, probe.id)) {
    probe.kind = Probe::Kind::Gone;
    probe.name_taken = has_name;
    probe.fd = Fd();
    return;
  }
  probe.kind = has_marker(probe.fd.get()) ? Probe::Kind::Ours_Dead : Probe::Kind::Foreign;
}

// Looks at the lock file at `path`. Without `wait`, a file whose kernel lock is held is reported
// as Live; with `wait`, a live holder is waited for in the kernel (its release, or its death, ends
// the wait).
Probe probe(const std::string& path, bool wait) {
  Probe result;
  result.fd = open_existing(path, result.writable);
  if (result.fd.get() < 0) return result;
  if (!kernel_lock(result.fd.get(), wait, path)) {
    result.kind = Probe::Kind::Live;
    result.fd = Fd();
    return result;
  }
  classify(result, path);
  return result;
}

// A foreign lock file, known by its identity, and when this waiter first saw it.
struct Foreign_Seen {
  dev_t dev;
  ino_t ino;
  std::int64_t since;
};

bool foreign_is_stale(const Lock_Context& locks, std::vector<Foreign_Seen>& seen,
                      const struct stat& id, std::int64_t now) {
  for (const Foreign_Seen& entry : seen)
    if (entry.dev == id.st_dev && entry.ino == id.st_ino)
      return now - entry.since >= locks.stale_ms;
  seen.push_back({id.st_dev, id.st_ino, now});
  return locks.stale_ms <= 0;
}

std::int64_t now_ms(const Lock_Context& locks) {
  return locks.now ? locks.now() : Monotonic_Ms();
}

// Other spellings of the lock name in its directory: lock files of programs that write names in
// another letter case (a DOS program under an emulator writes player.dax).
std::vector<std::string> other_spellings(const std::string& lock_path) {
  std::vector<std::string> found = All_Spellings(lock_path);
  std::erase(found, lock_path);
  return found;
}

// While the caller holds the lock file under our spelling: deals with the other spellings.
// True when none of them stands in the way any more.
bool other_spellings_clear(const Lock_Context& locks, const std::string& lock_path, int held_fd,
                           std::vector<Foreign_Seen>& seen, std::int64_t now) {
  struct stat held;
  if (::fstat(held_fd, &held) != 0) throw Io_Error("reading", lock_path, errno);
  bool clear = true;
  for (const std::string& other : other_spellings(lock_path)) {
    struct stat named;
    if (::lstat(other.c_str(), &named) != 0 || same_file(named, held)) continue;
    Probe found = probe(other, false);
    switch (found.kind) {
      case Probe::Kind::Gone:
        break;
      case Probe::Kind::Live:
        clear = false;
        break;
      case Probe::Kind::Foreign:
        if (!foreign_is_stale(locks, seen, found.id, now)) {
          clear = false;
          break;
        }
        [[fallthrough]];
      case Probe::Kind::Ours_Dead:
        if (::unlink(other.c_str()) != 0 && errno != ENOENT)
          throw Io_Error("deleting", other, errno);
        break;
    }
  }
  return clear;
}

}  // namespace

std::string Lock_Name(const std::string& guarded_path) {
  std::string name = Upper_Copy(Name_Of(guarded_path));
  if (!name.empty()) name.back() = 'X';
  return Directory_Of(guarded_path) + name;
}

File_Lock::File_Lock(File_Lock&& other) noexcept
    : lock_path_(std::move(other.lock_path_)), fd_(std::exchange(other.fd_, -1)) {}

File_Lock& File_Lock::operator=(File_Lock&& other) noexcept {
  if (this != &other) {
    release();
    lock_path_ = std::move(other.lock_path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

File_Lock::~File_Lock() {
  release();
}

void File_Lock::release() noexcept {
  try {
    Unlock();
  } catch (...) {
    // The kernel lock is gone with the file descriptor, so the file left behind is taken over at
    // once by the next waiter of ours.
  }
}

void File_Lock::Unlock() {
  if (fd_ < 0) return;
  struct stat held;
  struct stat named;
  int error = 0;
  // Only our own file is deleted: never another program's that replaced it.
  if (::fstat(fd_, &held) == 0 && ::lstat(lock_path_.c_str(), &named) == 0 &&
      same_file(held, named) && ::unlink(lock_path_.c_str()) != 0 && errno != ENOENT)
    error = errno;
  ::close(std::exchange(fd_, -1));
  if (error != 0) throw Io_Error("deleting", lock_path_, error);
}

File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                    Lock_Wait_Info* info) {
  const std::string lock_path = Lock_Name(guarded_path);
  const std::int64_t start = now_ms(locks);
  std::vector<Foreign_Seen> seen;
  int sleep = First_Sleep_Ms;
  auto nap = [&] {
    sleep_ms(sleep);
    sleep = std::min(sleep * 2, Longest_Sleep_Ms);
  };

  Lock_Wait_Info how;
  Fd held;
  Candidate candidate(lock_path);
  bool may_be_free = true;
  while (held.get() < 0) {
    if (may_be_free && candidate.Link()) {
      held = candidate.Take();
      how.how = Lock_Wait_Info::Taken::Created;
      break;
    }
    Probe found = probe(lock_path, true);
    switch (found.kind) {
      case Probe::Kind::Gone:
        // Every waiter wakes when a holder lets go; those that see another already took it go
        // back to waiting on that one without making a lock file of their own to race with.
        may_be_free = !found.name_taken;
        continue;
      case Probe::Kind::Live:
        continue;
      case Probe::Kind::Foreign:
        if (!foreign_is_stale(locks, seen, found.id, now_ms(locks))) {
          found.fd = Fd();  // let other waiters look at it too while this one sleeps
          nap();
          continue;
        }
        how.how = Lock_Wait_Info::Taken::Stale_Foreign;
        break;
      case Probe::Kind::Ours_Dead:
        how.how = Lock_Wait_Info::Taken::Dead_Holder;
        break;
    }
    may_be_free = true;
    if (!found.writable) {
      // Cannot be made ours in place: removed while its kernel lock is held, then raced for anew.
      if (::unlink(lock_path.c_str()) != 0 && errno != ENOENT)
        throw Io_Error("deleting", lock_path, errno);
      continue;
    }
    write_marker(found.fd.get(), lock_path);
    // Another program may have deleted its file meanwhile; then the name is raced for anew.
    struct stat named;
    if (::lstat(lock_path.c_str(), &named) == 0 && same_file(named, found.id))
      held = std::move(found.fd);
  }

  while (!other_spellings_clear(locks, lock_path, held.get(), seen, now_ms(locks)))
    nap();

  how.waited_ms = now_ms(locks) - start;
  if (info) *info = how;
  return File_Lock(lock_path, held.release());
}

std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks, const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  Candidate candidate(lock_path);
  Fd held;
  if (candidate.Link()) {
    held = candidate.Take();
  } else {
    Probe found = probe(lock_path, false);
    if (found.kind == Probe::Kind::Gone) {
      if (candidate.Link()) held = candidate.Take();
    } else if (found.kind == Probe::Kind::Ours_Dead && found.writable) {
      write_marker(found.fd.get(), lock_path);
      struct stat named;
      if (::lstat(lock_path.c_str(), &named) == 0 && same_file(named, found.id))
        held = std::move(found.fd);
    }
  }
  if (held.get() < 0) return std::nullopt;
  File_Lock lock(lock_path, held.release());
  // Another program's lock file in another letter case: only a waiter breaks it, after a while.
  std::vector<Foreign_Seen> seen;
  if (!other_spellings_clear(locks, lock_path, lock.fd_, seen, now_ms(locks))) return std::nullopt;
  return lock;
}

void Unlock_File(const std::string& guarded_path) {
  for (const std::string& path : All_Spellings(Lock_Name(guarded_path))) {
    Probe found = probe(path, false);
    if (found.kind != Probe::Kind::Ours_Dead && found.kind != Probe::Kind::Foreign) continue;
    // Deleted while its kernel lock is held, so no waiter is taking it over meanwhile.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw Io_Error("deleting", path, errno);
  }
}

}  // namespace murk
