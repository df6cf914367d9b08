#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// Every shared file is guarded by a lock file next to it: the guarded file's name with its last
// character replaced by X (MURKPLAY.DAT -> MURKPLAY.DAX). Other programs only test whether the lock
// file exists; among our own processes the holder also keeps a kernel lock on it, so a live
// holder is never broken and a dead one is taken over at once.
namespace murk {

// How long a lock file that no live process of ours holds (another program's) is respected:
// 55 ticks of the PC timer, about 3 seconds, measured on a monotonic clock.
inline constexpr int Stale_Lock_Ticks = 55;
inline constexpr std::int64_t Stale_Lock_Ms = std::int64_t{Stale_Lock_Ticks} * 10000 / 182;

// How this process waits for locks. The program's owner of a session sets it up once and every
// lock is taken through it; tests shorten the stale limit or drive the clock.
struct Lock_Context {
  // How long another program's lock file is respected.
  std::int64_t stale_ms = Stale_Lock_Ms;
  // Milliseconds on a clock that never jumps; the stale limit is measured on it.
  std::function<std::int64_t()> now;
};

// The lock file's path: the guarded file's directory as given, and its name upper-cased with the
// last character replaced by X, so callers that spell the guarded name in another case still meet
// at the same lock file.
std::string Lock_Name(const std::string& guarded_path);

// How a lock was obtained, for the curious (tests, the benchmark).
struct Lock_Wait_Info {
  enum class Taken {
    Created,        // no lock file was there (at the moment it was made)
    Dead_Holder,    // a lock file of ours whose holder had died, taken over at once
    Stale_Foreign,  // another program's lock file, respected for Stale_Lock_Ms, then taken over
  };
  Taken how = Taken::Created;
  std::int64_t waited_ms = 0;
};

// Holds the lock of one guarded file until destroyed or Unlock()ed.
class File_Lock {
 public:
  File_Lock() = default;
  File_Lock(File_Lock&& other) noexcept;
  File_Lock& operator=(File_Lock&& other) noexcept;
  ~File_Lock();
  // Deletes the lock file (only while it is still ours) and lets go of the kernel lock. Throws
  // Io_Error when the lock file cannot be deleted; the lock is released all the same, and the file
  // left behind is taken over at once by the next process of ours that wants it.
  void Unlock();
  bool Held() const { return fd_ >= 0; }

 private:
  friend File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                             Lock_Wait_Info* info);
  friend std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks,
                                                const std::string& guarded_path);
  File_Lock(std::string lock_path, int fd) : lock_path_(std::move(lock_path)), fd_(fd) {}
  void release() noexcept;
  std::string lock_path_;
  int fd_ = -1;
};

// Returns when the caller holds the lock on that file. Waiting sleeps (or blocks in the kernel)
// between tries, never spins. A process must not ask for a lock it already holds.
[[nodiscard]] File_Lock Lock_File(const Lock_Context& locks, const std::string& guarded_path,
                                  Lock_Wait_Info* info = nullptr);

// One try without waiting: the lock when it is free or its holder has died; nullopt while a live
// process of ours holds it or another program's lock file stands (such a file is not broken here).
// For work that may be skipped, such as clearing away a temporary file another node may be using.
[[nodiscard]] std::optional<File_Lock> Try_Lock_File(const Lock_Context& locks,
                                                     const std::string& guarded_path);

// The clean-up of lock files left behind by a crash: deletes the guarded file's lock file (in any
// letter case) unless a live process of ours holds it. A live holder's lock is never removed.
void Unlock_File(const std::string& guarded_path);

}  // namespace murk
