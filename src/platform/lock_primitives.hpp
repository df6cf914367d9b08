#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the lock-file protocol needs of the operating system, in small steps: names looked at and
// removed without ever following a link, a lock file made only where no name stands, and the
// kernel's advisory locks on single bytes (parts) of a permanent file, which waiters block on. On
// POSIX these are open-file-description record locks (F_OFD_SETLK), which belong to the open file
// and not to the process; a Windows side puts LockFileEx on byte ranges behind the same functions.
// Both take 64-bit offsets.
namespace murk {

// An open file of the protocol. Its kernel lock, when taken, goes with it when it is closed, and
// with the process when the process dies.
class Lock_Handle {
 public:
  Lock_Handle() = default;
  ~Lock_Handle() { Close(); }
  Lock_Handle(Lock_Handle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Lock_Handle& operator=(Lock_Handle&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Lock_Handle(const Lock_Handle&) = delete;
  Lock_Handle& operator=(const Lock_Handle&) = delete;

  void Close() noexcept;

 private:
  friend struct Lock_Handle_Access;  // the operating system's side, in the implementation
  explicit Lock_Handle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Which file a name stands for: two names of one file have the same identity.
struct File_Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const File_Identity&) const = default;
};

struct Name_Seen {
  enum class Kind {
    Missing,
    Regular,  // a plain file (with any number of names)
    Other,    // a link, a directory, a FIFO, a device, a socket
  };
  Kind kind = Kind::Missing;
  File_Identity id;
};

// What stands at `path`; a symbolic link is reported as itself, never followed.
Name_Seen Look_At_Name(const std::string& path);

// Makes `path` a new plain file holding `content`, only when no name stands there (a link there
// counts as a name and is not followed), usable by the nodes' user as platform/files.hpp tells.
// Its identity, or nullopt when the name is taken. Throws Io_Error naming `path` for any other
// failure.
std::optional<File_Identity> Create_New_File(const std::string& path, std::string_view content);

enum class Link_Result { Linked, Name_Taken, Not_Supported };
// Gives the file at `existing` the further name `new_name`, only when no name stands there (a link
// there counts as a name and is not followed). Not_Supported on a file system without hard links.
Link_Result Link_New_Name(const std::string& existing, const std::string& new_name);

// Gives the file at `from` the name `to` instead, in one step, in place of whatever name stood at
// `to` (a link there is replaced, never followed). False when no name stands at `from`; throws
// Io_Error naming `to` for any other failure.
bool Move_Name(const std::string& from, const std::string& to);

// The size of the plain file at `path` (nullopt when it is none).
std::optional<std::uint64_t> Plain_File_Size(const std::string& path);

// Whether a process with this id is running (one that cannot be signalled counts as running).
bool Process_Running(long pid);

// The first `size` bytes of the plain file at `path` ("" when it is missing, not a plain file or
// cannot be read). Never follows a link and never waits on a FIFO.
std::string Read_Start_Of(const std::string& path, std::size_t size);

// Removes the name at `path` (a file's, a link's, or an empty directory's; a link's target is
// untouched). False when no name stood there; throws Io_Error when it cannot be removed.
bool Remove_Name(const std::string& path);

// The permanent file `dir` + `gate_dir` + "/" + `name` whose kernel lock stands for the lock file
// of that name in `dir`, made (with its directory) when missing. Neither the directory nor the file
// is taken through a link: a link, FIFO or other odd name in their place is removed and made anew.
// Both are made usable by the user the nodes run as (see "Who may use what the programs make" in
// platform/files.hpp). Failures are reported as Io_Error naming the folder or the file itself.
Lock_Handle Open_Gate(const std::string& dir, const std::string& gate_dir, const std::string& name);
// Small numbers kept in the permanent file for the processes that share it: 64-bit words at
// `slot` 0, 1, ... (0 for a word the file does not hold). The file is only ever one that Open_Gate
// made or checked: a plain file with one name. A word that cannot be written is left as it was.
std::uint64_t Read_Gate_Word(const Lock_Handle& handle, int slot);
void Write_Gate_Word(const Lock_Handle& handle, int slot, std::uint64_t value) noexcept;
// The identity of an open file.
File_Identity Identity_Of(const Lock_Handle& handle);

// The parts of a permanent file that are locked apart, each a byte at that offset (see
// common/lock_file.cpp for what each means). Parts below Last_Lock_Part can be locked.
using Lock_Part = std::uint64_t;
inline constexpr Lock_Part Last_Lock_Part = (Lock_Part{1} << 62) - 1;

enum class Kernel_Lock {
  Taken,
  Busy,         // held through another open file (Try_Kernel_Lock only)
  Interrupted,  // the wait ended without it: its time was up or a signal arrived
};
// The exclusive kernel lock on that part of `handle`, without waiting.
Kernel_Lock Try_Kernel_Lock(Lock_Handle& handle, Lock_Part part, const std::string& lock_path);
// Waits for it in the kernel, for about `slice_ms` at most (and again every `slice_ms` should the
// first timer be missed): a waiter blocks without using the processor, and the holder's release
// or death hands the lock on. A signal ends the wait at once.
Kernel_Lock Wait_Kernel_Lock(Lock_Handle& handle, Lock_Part part, int slice_ms,
                             const std::string& lock_path);
// Lets go of the kernel lock on that part; the file stays open.
void Release_Kernel_Lock(Lock_Handle& handle, Lock_Part part) noexcept;

// The mark that a process of ours runs, kept on its own file at `path` for as long as the handle
// lives (on POSIX a shared kernel lock on the file; on Windows nothing needs to be held, since a
// process's start time tells it apart). Further names of the file carry the mark too.
Lock_Handle Keep_Life_Mark(const std::string& path);
// Whether the process `pid` that made the file at `path` (or a further name of it) still runs: a
// process that has since been given the same id is not taken for it. For a file that cannot be
// looked at, whether a process with that id runs.
bool Life_Mark_Held(const std::string& path, long pid);

// Sleeps `ms` milliseconds; false when a signal cut the sleep short.
bool Pause_Ms(int ms);
// The same in microseconds, for the short looks of a waiter about to be served.
bool Pause_Us(int us);

// This process's id.
long Own_Process_Id();

}  // namespace murk
