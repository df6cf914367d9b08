#include "platform/lock_primitives.hpp"

#include <utility>

#include "platform/io_error.hpp"
#include "platform/windows/windows_support.hpp"

// The lock protocol's steps on Windows. Every file is opened sharing reading, writing and
// deletion, so a name can be removed while other processes hold the file open. The parts of a
// gate are bytes far past the end of the file: Windows' byte-range locks also keep other handles
// from reading and writing the range they cover, and the gate's number at its start must stay
// readable to every process. A kernel wait is a try every millisecond or two within its slice:
// under Wine a handle that once waited inside LockFileEx keeps a descriptor of Wine's server for
// as long as the file lives, and the gates live for good.
namespace murk {

struct Lock_Handle_Access {
  static HANDLE handle(const Lock_Handle& lock) { return windows::Int_To_Handle(lock.fd_); }
  static Lock_Handle make(HANDLE handle) { return Lock_Handle(windows::Handle_To_Int(handle)); }
};

namespace {

using windows::Errno_Of;
using windows::Last_Errno;

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD Parts_Offset_High = 0x40000000;

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// Opens `path` itself, never what a reparse point (a symbolic link) there points to.
HANDLE open_name(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileA(
      path.c_str(), access, Share_All, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

File_Identity identity(const BY_HANDLE_FILE_INFORMATION& info) {
  // The index alone: the files compared stand in one directory, and Wine does not give every
  // handle of a file the volume's serial number.
  return {0, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool plain_file(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

OVERLAPPED part_range(Lock_Part part) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(part);
  at.OffsetHigh = Parts_Offset_High + static_cast<DWORD>(part >> 32);
  return at;
}

std::uint64_t ticks_of(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// FAT keeps a file's times to two seconds.
constexpr std::uint64_t File_Time_Slack = 2 * 10000000ULL;

}  // namespace

void Lock_Handle::Close() noexcept {
  if (fd_ != -1) ::CloseHandle(windows::Int_To_Handle(std::exchange(fd_, -1)));
}

Name_Seen Look_At_Name(const std::string& path) {
  Handle file(open_name(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    throw Io_Error("reading", path, Errno_Of(error));
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info))
    throw Io_Error("reading", path, Last_Errno());
  return {plain_file(info) ? Name_Seen::Kind::Regular : Name_Seen::Kind::Other, identity(info)};
}

std::optional<File_Identity> Create_New_File(const std::string& path, std::string_view content) {
  Handle file(open_name(path, GENERIC_WRITE, CREATE_NEW));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
    throw Io_Error("creating", path, Errno_Of(error));
  }
  DWORD written = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) ||
      written != content.size() || !::GetFileInformationByHandle(file.get(), &info)) {
    const int error = Last_Errno();
    ::CloseHandle(file.release());
    ::DeleteFileA(path.c_str());
    throw Io_Error("writing", path, error);
  }
  return identity(info);
}

Link_Result Link_New_Name(const std::string& existing, const std::string& new_name) {
  if (::CreateHardLinkA(new_name.c_str(), existing.c_str(), nullptr)) return Link_Result::Linked;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Link_Result::Name_Taken;
  // FAT and many network shares have no hard links.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_NOT_SAME_DEVICE || error == ERROR_TOO_MANY_LINKS ||
      error == ERROR_ACCESS_DENIED)
    return Link_Result::Not_Supported;
  throw Io_Error("creating", new_name, Errno_Of(error));
}

bool Move_Name(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  const DWORD error = ::GetLastError();
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
      Look_At_Name(from).kind == Name_Seen::Kind::Missing)
    return false;
  throw Io_Error("renaming", to, Errno_Of(error));
}

std::optional<std::uint64_t> Plain_File_Size(const std::string& path) {
  Handle file(open_name(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) || !plain_file(info))
    return std::nullopt;
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

bool Process_Running(long pid) {
  if (pid <= 0) return false;
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // One that may not be looked at is running; one that is not there is not.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

std::string Read_Start_Of(const std::string& path, std::size_t size) {
  Handle file(open_name(path, GENERIC_READ, OPEN_EXISTING));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) || !plain_file(info))
    return "";
  std::string start(size, '\0');
  DWORD got = 0;
  if (!::ReadFile(file.get(), start.data(), static_cast<DWORD>(size), &got, nullptr)) got = 0;
  start.resize(got);
  return start;
}

bool Remove_Name(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return true;
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  if (error == ERROR_ACCESS_DENIED && ::RemoveDirectoryA(path.c_str())) return true;
  throw Io_Error("deleting", path, Errno_Of(error));
}

Lock_Handle Open_Gate(const std::string& dir, const std::string& gate_dir,
                      const std::string& name) {
  const std::string folder = dir + gate_dir;
  const std::string path = folder + "\\" + name;
  for (int attempt = 0;; ++attempt) {
    if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      throw Io_Error("creating", folder, Last_Errno());
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
      // Something that is no directory of ours stands where the gates live: it goes.
      if (attempt >= 3) throw Io_Error("creating", folder, ENOTDIR);
      Remove_Name(folder);
      continue;
    }
    HANDLE gate = open_name(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (gate != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      // A plain file with one name: a hard link to another file is not taken for it.
      if (::GetFileInformationByHandle(gate, &info) && plain_file(info) && info.nNumberOfLinks == 1)
        return Lock_Handle_Access::make(gate);
      ::CloseHandle(gate);
    }
    if (attempt >= 3) throw Io_Error("opening", path, Last_Errno());
    Remove_Name(path);
  }
}

std::uint64_t Read_Gate_Word(const Lock_Handle& handle, int slot) {
  unsigned char bytes[8] = {};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(slot) * 8;
  DWORD got = 0;
  if (!::ReadFile(Lock_Handle_Access::handle(handle), bytes, sizeof bytes, &got, &at) ||
      got != sizeof bytes)
    return 0;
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
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(slot) * 8;
  DWORD written = 0;
  ::WriteFile(Lock_Handle_Access::handle(handle), bytes, sizeof bytes, &written, &at);
}

File_Identity Identity_Of(const Lock_Handle& handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(Lock_Handle_Access::handle(handle), &info)) return {};
  return identity(info);
}

Kernel_Lock Try_Kernel_Lock(Lock_Handle& handle, Lock_Part part, const std::string& lock_path) {
  OVERLAPPED at = part_range(part);
  if (::LockFileEx(Lock_Handle_Access::handle(handle),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return Kernel_Lock::Taken;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Kernel_Lock::Busy;
  throw Io_Error("locking", lock_path, Errno_Of(error));
}

Kernel_Lock Wait_Kernel_Lock(Lock_Handle& handle, Lock_Part part, int slice_ms,
                             const std::string& lock_path) {
  const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(slice_ms);
  DWORD nap = 1;
  for (;;) {
    if (Try_Kernel_Lock(handle, part, lock_path) == Kernel_Lock::Taken) return Kernel_Lock::Taken;
    if (::GetTickCount64() >= until) return Kernel_Lock::Interrupted;
    ::Sleep(nap);
    nap = nap < 4 ? nap * 2 : 4;
  }
}

void Release_Kernel_Lock(Lock_Handle& handle, Lock_Part part) noexcept {
  OVERLAPPED at = part_range(part);
  ::UnlockFileEx(Lock_Handle_Access::handle(handle), 0, 1, 0, &at);
}

Lock_Handle Keep_Life_Mark(const std::string&) {
  // Nothing is held: a file kept open here would keep the names of it that others delete (our
  // lock files) until it is closed.
  return {};
}

bool Life_Mark_Held(const std::string& path, long pid) {
  if (pid <= 0) return false;
  Handle file(open_name(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info))
    return Process_Running(pid);
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
  // One that may not be looked at is running; one that is not there is not.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  FILETIME created;
  FILETIME ended;
  FILETIME kernel;
  FILETIME user;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  const bool timed = ::GetProcessTimes(process, &created, &ended, &kernel, &user) != 0;
  ::CloseHandle(process);
  // The file's maker wrote it while it ran: a process started after that is another one that
  // was given the same id.
  return running &&
         (!timed || ticks_of(created) <= ticks_of(info.ftLastWriteTime) + File_Time_Slack);
}

bool Pause_Ms(int ms) {
  ::Sleep(static_cast<DWORD>(ms));
  return true;
}

bool Pause_Us(int us) {
  // Windows sleeps in milliseconds; a short look gives the processor up for the moment.
  if (us >= 1000)
    ::Sleep(static_cast<DWORD>(us / 1000));
  else
    ::SwitchToThread();
  return true;
}

long Own_Process_Id() {
  return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace murk
