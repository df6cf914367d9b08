#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/lock_primitives.hpp"

// Every shared file is guarded by a lock file next to it: the guarded file's name with its last
// character replaced by X (MURKPLAY.DAT -> MURKPLAY.DAX), holding "murkhol3 <pid>". Other programs
// only test whether the lock file exists. Among our own processes the holder also keeps the kernel
// lock of a permanent file of the same name in the directory's .murklock/ folder, which waiters
// block on: a live holder is never broken, and a lock file left by a holder that died is taken
// over at once.
namespace murk {

// How long a lock file that no live process of ours holds (another program's) is respected:
// 55 ticks of the PC timer, about 3 seconds, measured on a monotonic clock.
inline constexpr int Stale_Lock_Ticks = 55;
inline constexpr std::int64_t Stale_Lock_Ms = std::int64_t{Stale_Lock_Ticks} * 10000 / 182;
// After this long behind a live holder, a waiter says so once.
inline constexpr std::int64_t Busy_Notice_Ms = 5000;
// The folder beside the lock files that holds the permanent files our processes wait on.
inline constexpr const char* Gate_Folder = ".murklock";

// The lock a waiter has been waiting for a long time, and who keeps it.
struct Lock_Busy {
  std::string lock_path;
  // Whether a process of ours holds the lock; else another program's lock file stands in the way
  // (at `lock_path`, which then names that file).
  bool held_by_ours = false;
  // The process of ours that holds it, as it wrote itself into the lock's permanent file; 0 when
  // not known or none of ours holds it.
  long holder_pid = 0;
  // What stands at the lock file's name: nothing, the holder's own lock file, or another
  // program's (a holder of ours may wait for that one to go stale).
  enum class File { None, Holders, Another_Programs };
  File lock_file = File::None;
  std::int64_t waited_ms = 0;
};

// Who keeps the lock, for a notice: "process 4711", "another process of ours", "another program".
std::string Lock_Holder_Words(const Lock_Busy& busy);

struct Lock_Cache;  // what this process keeps between locks (open gates, names seen)

// The wait that a Lock_Context's `check` is called in.
struct Lock_Waiting {
  std::string_view lock_path;
  std::int64_t started_ms = 0;  // when Lock_File was called, on the context's clock
};

// How this process waits for locks. The program's owner of a session sets it up once and every
// lock is taken through it; tests shorten the limits or drive the clock.
struct Lock_Context {
  // How long another program's lock file is respected.
  std::int64_t stale_ms = Stale_Lock_Ms;
  // After this long behind a live holder (or another program's lock file), `busy` is called, once
  // per wait.
  std::int64_t busy_after_ms = Busy_Notice_Ms;
  // Milliseconds on a clock that never jumps; the limits are measured on it.
  std::function<std::int64_t()> now;
  // Sleeps this many milliseconds between looks at another program's lock file (a test moves
  // its clock on instead).
  std::function<void(int ms)> pause;
  // Called while a wait goes on: before it blocks, after a signal cut it short, and at least
  // every Lock_Check_Ms. It throws to abandon the wait (the host asked the program to end).
  std::function<void(const Lock_Waiting&)> check;
  // Tells the caller that another node (or program) is busy with the file.
  std::function<void(const Lock_Busy&)> busy;
  // Called, if set, when a wait that `busy` told of ends, taken or abandoned; it must not throw.
  std::function<void()> busy_over;
  // Takes the lock layer's lines for the sysop, each a whole line without the program's name: a
  // long wait and who keeps the lock, a lock file taken over from a holder that died, another
  // program's taken for stale. Unset, each is written to standard error in one write, after
  // `program` and ": ". The full-screen programs, whose standard error is the screen, drop them.
  std::function<void(std::string_view line)> report;
  std::string program = "murkhol3";

  std::shared_ptr<Lock_Cache> cache = Make_Lock_Cache();
  static std::shared_ptr<Lock_Cache> Make_Lock_Cache();
};

// A waiter looks at the time and at `check` at least this often.
inline constexpr int Lock_Check_Ms = 250;
// Other spellings of a lock name (player.dax beside PLAYER.DAX) are looked for by listing the
// directory at most this often per process and directory; the lower-case spelling, which a DOS
// program under an emulator writes, is looked for at every lock.
inline constexpr std::int64_t Spelling_Refresh_Ms = 1000;

// The lock file's path: the guarded file's directory as given, and its name upper-cased with the
// last character replaced by X, so callers that spell the guarded name in another case still meet
// at the same lock file.
std::string Lock_Name(const std::string& guarded_path);

// How a lock was obtained, for the curious (tests, the benchmark).
struct Lock_Wait_Info {
  enum class Taken {
    Created,        // no lock file was there (at the moment it was made)
    Dead_Holder,    // a lock file of ours whose holder had died, taken over at once
    Stale_Foreign,  // another program's lock file, respected for the stale limit, then removed
  };
  Taken how = Taken::Created;
  std::int64_t waited_ms = 0;
};

struct Lock_Gate;  // an open permanent file and whether this process holds its kernel lock

// Holds the lock of one guarded file until destroyed or Unlock()ed.
class File_Lock {
 public:
  File_Lock() = default;
  File_Lock(File_Lock&& other) noexcept;
  File_Lock& operator=(File_Lock&& other) noexcept;
  ~File_Lock();
  // Deletes the lock file (only while it is still the one this process made) and lets go of the
  // kernel lock. Throws Io_Error when the lock file cannot be deleted; the lock is released all
  // the same, and the file left behind is taken over at once by the next process of ours.
  void Unlock();

 private:
  friend File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                             Lock_Wait_Info* info);
  friend std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks,
                                                const std::string& guarded_path);
  File_Lock(std::string lock_path, File_Identity made, std::shared_ptr<Lock_Gate> gate,
            std::shared_ptr<const Lock_Handle> life)
      : lock_path_(std::move(lock_path)),
        made_(made),
        gate_(std::move(gate)),
        life_(std::move(life)) {}
  void release() noexcept;
  std::string lock_path_;
  File_Identity made_;
  std::shared_ptr<Lock_Gate> gate_;
  // The mark that this process runs, on the file the lock file is a further name of: kept while
  // the lock is held, whatever becomes of the Lock_Context or of that file's other name.
  std::shared_ptr<const Lock_Handle> life_;
};

// Returns when the caller holds the lock on that file. Waiting blocks in the kernel (for our own
// processes) or sleeps between looks (for another program's lock file), never spins. A process
// must not ask for a lock it already holds (std::logic_error).
[[nodiscard]] File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                                  Lock_Wait_Info* info = nullptr);

// One try without waiting: the lock when it is free or its holder has died; nullopt while a live
// process of ours holds it or another program's lock file stands (such a file is not broken here).
// For work that may be skipped, such as clearing away a temporary file another node may be using.
[[nodiscard]] std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks,
                                                     const std::string& guarded_path);

// The clean-up of lock files left behind by a crash: deletes the guarded file's lock file (in any
// letter case) unless a live process of ours holds it, and tells of each one it removes. A live
// holder's lock is never removed.
void Unlock_File(const Lock_Context& locks, const std::string& guarded_path);

// Clears away what processes of ours that are no longer running left in the directory's
// .murklock/ folder (each process keeps a small file there while it runs, with the mark that it
// runs on it, so an unrelated process given the same id since is not taken for it).
void Remove_Left_Over_Lock_Files(const std::string& dir);

// Removes the directory's .murklock/ folder (the sysop's REMOVE), unless a live process of ours
// other than this one still uses it. Empty when it is gone (or was never there); else why it was
// left, for the sysop: a process of ours that still runs, or what could not be removed.
[[nodiscard]] std::string Remove_Lock_Folder(const std::string& dir);

// Whether a live process of ours holds the lock whose lock file is `lock_path` (for tests and
// tools that look at a directory from outside).
bool Lock_Held_By_Live_Process(const std::string& lock_path);

}  // namespace murk
