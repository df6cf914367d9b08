#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/lock_file.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/windows/windows_support.hpp"
#include "text/numbers.hpp"

// The lock protocol on Windows, with the guarantees of the POSIX side and Windows' own byte-range
// locks (LockFileEx) in place of flock:
//  - A lock file is made complete (marker line written, kernel lock taken) under a temporary name
//    and then renamed to the lock name; a rename that must not replace fails when the name
//    exists, so creation is atomic and a lock file of ours is never seen without its kernel lock.
//  - Releasing marks the file released, then deletes it and closes; a waiter that gets the kernel
//    lock of a file still marked with a holder knows that holder died without releasing.
//  - A waiter only ever takes over a lock file while it holds that file's kernel lock and has
//    checked that the file still has the name; so two waiters can never both take it. Waiters
//    sleep between tries, a little longer each time up to 50 ms.
// The kernel lock covers one byte far past the end of the file, since Windows' byte-range locks
// also keep other handles from reading the range: the marker stays readable to every waiter.
// A lock file without our marker was made by another program, which only tests for existence;
// it is respected for Stale_Lock_Ms and then taken over the same way.
namespace murk {
namespace {

using windows::Errno_Of;
using windows::Last_Errno;

constexpr std::string_view Marker_Prefix = "murkhol3 ";
constexpr std::string_view Released_Marker = "murkhol3 released\r\n";
constexpr DWORD Lock_Offset_High = 0x40000000;
constexpr int First_Sleep_Ms = 2;
constexpr int Longest_Sleep_Ms = 50;

std::string marker_line() {
  return std::string(Marker_Prefix) + std::to_string(::GetCurrentProcessId()) + "\r\n";
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void reset() {
    if (valid()) ::CloseHandle(release());
  }

 private:
  HANDLE handle_;
};

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_lock_file(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileA(path.c_str(), access, Share_All, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

void sleep_ms(int ms) {
  ::Sleep(static_cast<DWORD>(ms));
}

// Takes the kernel lock without waiting; false when another handle holds it. Waiters sleep
// between tries rather than wait in LockFileEx: Wine's server keeps a descriptor of every
// handle that ever waited there for as long as the file lives, and runs out of them.
bool kernel_lock(HANDLE file, const std::string& path) {
  OVERLAPPED at{};
  at.OffsetHigh = Lock_Offset_High;
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return true;
  DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  throw Io_Error("locking", path, Errno_Of(error));
}

void write_text(HANDLE file, std::string_view text, const std::string& path) {
  // Written over the old content and then cut to length, so the file never lacks a marker.
  OVERLAPPED at{};
  DWORD written = 0;
  if (!::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, &at) ||
      written != text.size())
    throw Io_Error("writing", path, Last_Errno());
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(text.size());
  if (!::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
    throw Io_Error("writing", path, Last_Errno());
}

std::string read_start(HANDLE file) {
  char start[32] = {};
  OVERLAPPED at{};
  DWORD got = 0;
  if (!::ReadFile(file, start, sizeof start, &got, &at)) return {};
  return std::string(start, got);
}

bool has_marker(HANDLE file) {
  return read_start(file).starts_with(Marker_Prefix);
}

bool is_released(HANDLE file) {
  return read_start(file).starts_with(Released_Marker);
}

// A file's identity within its volume. The files compared always stand in one directory, and
// Wine does not give every handle of a file the volume's serial number, so the index alone tells.
struct File_Id {
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const File_Id&) const = default;
};

File_Id id_of(HANDLE file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) throw Io_Error("reading", path, Last_Errno());
  return {info.nFileIndexHigh, info.nFileIndexLow};
}

// The identity of the file that has the name now; nullopt when none has (or it is on its way
// out: a deleted file that a handle still keeps cannot be opened).
std::optional<File_Id> named_id(const std::string& path) {
  Handle named(open_lock_file(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
  if (!named.valid()) return std::nullopt;
  return id_of(named.get(), path);
}

// Deletes the file `path` names when it is `file` (held open, with its kernel lock): never
// another program's file that took the name meanwhile. Other handles keep it until they close.
void delete_if_named(HANDLE file, const std::string& path) {
  std::optional<File_Id> named = named_id(path);
  if (!named || !(*named == id_of(file, path))) return;
  if (!::DeleteFileA(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    throw Io_Error("deleting", path, Last_Errno());
}

// Marks the file released and deletes it: a waiter holding a handle to it knows it is no
// holder's, however long the file lingers.
void release_and_delete(HANDLE file, const std::string& path) {
  write_text(file, Released_Marker, path);
  delete_if_named(file, path);
}

// A complete lock file of ours (marker written, kernel lock held) waiting to be given the lock
// name. It is made once per Lock_File call and offered again on every try, so waiters that keep
// losing the race make no new files. Its temporary name is one the left-over clean-up knows.
class Candidate {
 public:
  explicit Candidate(std::string lock_path) : lock_path_(std::move(lock_path)) {}
  ~Candidate() {
    if (file_.valid()) ::DeleteFileA(temporary_.c_str());
  }
  Candidate(const Candidate&) = delete;
  Candidate& operator=(const Candidate&) = delete;

  // True when it now is the lock file; false when the name is taken.
  bool Link() {
    if (!file_.valid()) make();
    if (::MoveFileExA(temporary_.c_str(), lock_path_.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = ::GetLastError();
    // A lock file on its way out (deleted, still open in a waiter) also refuses the name.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
        error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
      return false;
    throw Io_Error("creating", lock_path_, Errno_Of(error));
  }
  Handle Take() { return std::move(file_); }

 private:
  void make() {
    const std::string stem = lock_path_ + ".~" + std::to_string(::GetCurrentProcessId()) + ".";
    for (int n = 0; !file_.valid(); ++n) {
      temporary_ = stem + std::to_string(n);
      file_ = Handle(open_lock_file(temporary_, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW));
      if (!file_.valid()) {
        DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || n >= 1000)
          throw Io_Error("creating", lock_path_, Errno_Of(error));
      }
    }
    write_text(file_.get(), marker_line(), temporary_);
    kernel_lock(file_.get(), temporary_);
  }

  std::string lock_path_;
  std::string temporary_;
  Handle file_;
};

// What an existing lock file turned out to be.
struct Probe {
  enum class Kind { Gone, Busy, Live, Ours_Dead, Foreign } kind = Kind::Gone;
  Handle file;  // held with its kernel lock for Ours_Dead and Foreign
  bool writable = false;
  bool name_taken = false;  // Gone: another file has the name meanwhile
  File_Id id;
};

// After the kernel lock was taken: is it still the file at `path`, and whose?
void classify(Probe& probe, const std::string& path) {
  probe.id = id_of(probe.file.get(), path);
  if (is_released(probe.file.get())) {
    // Its holder let go (or died while letting go): it goes for good now.
    delete_if_named(probe.file.get(), path);
    probe.kind = Probe::Kind::Gone;
    probe.file = Handle();
    return;
  }
  std::optional<File_Id> named = named_id(path);
  if (!named || !(*named == probe.id)) {
    probe.kind = Probe::Kind::Gone;
    probe.name_taken = named.has_value();
    probe.file = Handle();
    return;
  }
  probe.kind = has_marker(probe.file.get()) ? Probe::Kind::Ours_Dead : Probe::Kind::Foreign;
}

// Looks at the lock file at `path`: a file whose kernel lock is held is Live. One that cannot be
// opened at the moment (on its way out, or held open by a program that shares nothing) is Busy.
// Both mean: try again shortly.
Probe probe(const std::string& path) {
  Probe result;
  result.writable = true;
  result.file = Handle(open_lock_file(path, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_EXISTING));
  if (!result.file.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
    result.writable = false;
    result.file = Handle(open_lock_file(path, GENERIC_READ, OPEN_EXISTING));
  }
  if (!result.file.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return result;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      result.kind = Probe::Kind::Busy;
      return result;
    }
    throw Io_Error("opening", path, Errno_Of(error));
  }
  if (!kernel_lock(result.file.get(), path)) {
    result.kind = Probe::Kind::Live;
    result.file = Handle();
    return result;
  }
  classify(result, path);
  return result;
}

// A foreign lock file, known by its identity, and when this waiter first saw it.
struct Foreign_Seen {
  File_Id id;
  std::int64_t since;
};

bool foreign_is_stale(std::vector<Foreign_Seen>& seen, const File_Id& id, std::int64_t now) {
  for (const Foreign_Seen& entry : seen)
    if (entry.id == id) return now - entry.since >= Stale_Lock_Ms;
  seen.push_back({id, now});
  return Stale_Lock_Ms <= 0;
}

// Makes a dead holder's or a stale foreign lock file ours in place; false when it has lost its
// name meanwhile (then the name is raced for anew).
bool take_over(Probe& found, const std::string& lock_path) {
  if (!found.writable) {
    // Cannot be made ours in place: deleted while its kernel lock is held, then raced for anew.
    if (!::DeleteFileA(lock_path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
      throw Io_Error("deleting", lock_path, Last_Errno());
    return false;
  }
  write_text(found.file.get(), marker_line(), lock_path);
  std::optional<File_Id> named = named_id(lock_path);
  return named && *named == found.id;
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
    // The kernel lock is gone with the handle, so the file left behind is taken over at once by
    // the next waiter of ours.
  }
}

void File_Lock::Unlock() {
  if (fd_ == -1) return;
  Handle file(windows::Int_To_Handle(std::exchange(fd_, -1)));
  // Only our own file is deleted (through its handle): never another program's under the name.
  release_and_delete(file.get(), lock_path_);
}

File_Lock Lock_File(const std::string& guarded_path, Lock_Wait_Info* info) {
  const std::string lock_path = Lock_Name(guarded_path);
  const std::int64_t start = Monotonic_Ms();
  std::vector<Foreign_Seen> seen;
  int sleep = First_Sleep_Ms;
  auto nap = [&] {
    sleep_ms(sleep);
    sleep = std::min(sleep * 2, Longest_Sleep_Ms);
  };

  Lock_Wait_Info how;
  Handle held;
  Candidate candidate(lock_path);
  bool may_be_free = true;
  while (!held.valid()) {
    if (may_be_free && candidate.Link()) {
      held = candidate.Take();
      how.how = Lock_Wait_Info::Taken::Created;
      break;
    }
    Probe found = probe(lock_path);
    switch (found.kind) {
      case Probe::Kind::Gone:
        // A waiter that sees another already took it goes back to waiting on that one without
        // racing for the name.
        may_be_free = !found.name_taken;
        continue;
      case Probe::Kind::Busy:
      case Probe::Kind::Live:
        may_be_free = true;
        nap();
        continue;
      case Probe::Kind::Foreign:
        if (!foreign_is_stale(seen, found.id, Monotonic_Ms())) {
          found.file = Handle();  // let other waiters look at it too while this one sleeps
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
    if (take_over(found, lock_path)) held = std::move(found.file);
  }

  how.waited_ms = Monotonic_Ms() - start;
  if (info) *info = how;
  return File_Lock(lock_path, windows::Handle_To_Int(held.release()));
}

std::optional<File_Lock> Try_Lock_File(const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  Candidate candidate(lock_path);
  Handle held;
  if (candidate.Link()) {
    held = candidate.Take();
  } else {
    Probe found = probe(lock_path);
    if (found.kind == Probe::Kind::Gone) {
      if (candidate.Link()) held = candidate.Take();
    } else if (found.kind == Probe::Kind::Ours_Dead && take_over(found, lock_path)) {
      held = std::move(found.file);
    }
  }
  if (!held.valid()) return std::nullopt;
  return File_Lock(lock_path, windows::Handle_To_Int(held.release()));
}

void Unlock_File(const std::string& guarded_path) {
  const std::string lock_path = Lock_Name(guarded_path);
  Probe found = probe(lock_path);
  if (found.kind != Probe::Kind::Ours_Dead && found.kind != Probe::Kind::Foreign) return;
  // Deleted while its kernel lock is held, so no waiter is taking it over meanwhile.
  if (found.writable)
    release_and_delete(found.file.get(), lock_path);
  else if (!::DeleteFileA(lock_path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    throw Io_Error("deleting", lock_path, Last_Errno());
}

}  // namespace murk
