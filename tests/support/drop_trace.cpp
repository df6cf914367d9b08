#include "support/drop_trace.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace murk::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Call {
  std::uint64_t number = ~std::uint64_t{0};
  std::array<std::uint64_t, 6> args{};
};

bool Is(std::uint64_t number, long wanted) {
  return wanted >= 0 && number == static_cast<std::uint64_t>(wanted);
}

// The system calls this machine's architecture has beyond the ones every architecture has;
// -1 where it lacks them (newer architectures only have the *at forms and ppoll).
#ifdef SYS_open
constexpr long Sys_Open = SYS_open;
constexpr long Sys_Creat = SYS_creat;
constexpr long Sys_Link = SYS_link;
constexpr long Sys_Rename = SYS_rename;
constexpr long Sys_Unlink = SYS_unlink;
constexpr long Sys_Poll = SYS_poll;
#else
constexpr long Sys_Open = -1;
constexpr long Sys_Creat = -1;
constexpr long Sys_Link = -1;
constexpr long Sys_Rename = -1;
constexpr long Sys_Unlink = -1;
constexpr long Sys_Poll = -1;
#endif

// A descriptor of the process that names a file (not a terminal, pipe or socket).
bool Names_A_File(pid_t pid, std::uint64_t fd) {
  char target[512];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return false;
  const std::string_view name(target, static_cast<std::size_t>(length));
  return name.front() == '/' && name.rfind("/dev/", 0) != 0;
}

bool Changes_A_File(pid_t pid, const Call& call) {
  const std::uint64_t n = call.number;
  if (Is(n, SYS_write) || Is(n, SYS_pwrite64) || Is(n, SYS_writev) || Is(n, SYS_pwritev))
    return Names_A_File(pid, call.args[0]);
  if (Is(n, SYS_openat)) return (call.args[2] & (O_CREAT | O_TRUNC)) != 0;
  if (Is(n, Sys_Open)) return (call.args[1] & (O_CREAT | O_TRUNC)) != 0;
  return Is(n, Sys_Creat) || Is(n, Sys_Link) || Is(n, SYS_linkat) || Is(n, Sys_Rename) ||
         Is(n, SYS_renameat) || Is(n, SYS_renameat2) || Is(n, Sys_Unlink) || Is(n, SYS_unlinkat) ||
         Is(n, SYS_ftruncate) || Is(n, SYS_truncate);
}

// A wait for the caller: poll() with a timeout (a pause of zero only looks), or ppoll().
bool Waits_For_Input(const Call& call) {
  return (Is(call.number, Sys_Poll) && static_cast<int>(call.args[2]) != 0) ||
         Is(call.number, SYS_ppoll);
}

// The next ptrace stop of the program; the exit is left for the driver to collect. A stop
// mostly comes within microseconds, so the wait naps briefly between looks, and now and then
// reads the program's output so that it never blocks on a full terminal. False when the program
// ended or no stop came in time.
bool Next_Stop(E2e_Driver& driver, int& stop_status, Clock::time_point deadline) {
  for (int look = 1; Clock::now() < deadline; ++look) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(driver.Pid()), &info, WSTOPPED | WNOHANG) == 0 &&
        info.si_pid == driver.Pid()) {
      stop_status = info.si_status;
      return true;
    }
    if (driver.Exited()) return false;
    if (look % 32 == 0) {
      driver.Read_For(std::chrono::milliseconds(3));
    } else {
      timespec nap{0, 50000};
      ::nanosleep(&nap, nullptr);
    }
  }
  return false;
}

// The timeout, in milliseconds, of the poll() or ppoll() the call is (-1 without one).
int Poll_Timeout(pid_t pid, const Call& call) {
  if (Is(call.number, Sys_Poll)) return static_cast<int>(call.args[2]);
  if (call.args[2] == 0) return -1;
  timespec limit{};
  iovec local{&limit, sizeof limit};
  iovec remote{reinterpret_cast<void*>(call.args[2]), sizeof limit};
  if (::process_vm_readv(pid, &local, 1, &remote, 1, 0) != sizeof limit) return -1;
  return static_cast<int>(limit.tv_sec * 1000 + limit.tv_nsec / 1000000);
}

// A pause lasts seconds at most (less at a test's delay scale); a wait for a key has no limit or
// the caller's inactivity limit of minutes.
constexpr int Longest_Pause_Ms = 10000;

#if defined(__x86_64__)
constexpr std::uint32_t Native_Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t Native_Arch = AUDIT_ARCH_AARCH64;
#endif

// poll, ppoll, exit and exit_group stop at the tracer; everything else runs.
std::vector<sock_filter> Wait_Filter() {
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Native_Arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (long number : {Sys_Poll, long{SYS_ppoll}, long{SYS_exit}, long{SYS_exit_group}})
    if (number >= 0)
      filter.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1)),
          filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return filter;
}

}  // namespace

const sock_fprog* Wait_Follower::Filter() {
  static const std::vector<sock_filter> filter = Wait_Filter();
  static const sock_fprog program{static_cast<unsigned short>(filter.size()),
                                  const_cast<sock_filter*>(filter.data())};
  return &program;
}

Wait_Follower::~Wait_Follower() {
  // A program let go of would find its waits refused by the filter: it is ended instead.
  if (traced_) ::kill(pid_, SIGKILL);
}

void Wait_Follower::Hold(pid_t pid) {
  pid_ = pid;
  // The child waits to run the program, so it stops here at once.
  if (::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL) != 0) return;
  ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED) != 0) return;
  traced_ = ::ptrace(PTRACE_CONT, pid, nullptr, nullptr) == 0;
}

Wait_Follower::Stop Wait_Follower::Next(E2e_Driver& driver) {
  if (!traced_) return pid_ < 0 ? Stop::Ended : Stop::Not_Traced;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  if (held_) {
    held_ = false;
    ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
  }
  int status = 0;
  while (Next_Stop(driver, status, deadline)) {
    long deliver = 0;
    if ((status >> 8) == PTRACE_EVENT_SECCOMP) {
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info);
      Call call;
      call.number = info.seccomp.nr;
      for (std::size_t i = 0; i < call.args.size(); ++i)
        call.args[i] = info.seccomp.args[i];
      if (Is(call.number, SYS_exit_group) || Is(call.number, SYS_exit)) {
        traced_ = false;
        ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
        return Stop::Ended;
      }
      const int timeout = Poll_Timeout(pid_, call);
      if (timeout != 0) {
        held_ = true;
        // Everything written before the wait is on the screen.
        driver.Read_Sent();
        return timeout > 0 && timeout <= Longest_Pause_Ms ? Stop::Pause : Stop::Key_Wait;
      }
      // A poll that only looks is no wait.
    } else if ((status >> 8) == 0 && (status & 0xff) != SIGTRAP) {
      deliver = status & 0xff;  // a signal on its way to the program: passed on
    }
    ::ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(deliver));
  }
  if (driver.Exited()) {
    traced_ = false;
    return Stop::Ended;
  }
  ADD_FAILURE() << "the traced program came to no wait in time";
  return Stop::Ended;
}

void Wait_Follower::Run_To_End(E2e_Driver& driver) {
  for (;;) {
    const Stop stop = Next(driver);
    if (stop == Stop::Ended || stop == Stop::Not_Traced) return;
  }
}

Kill_Point Kill_After_File_Change(E2e_Driver& driver, int n, const std::function<void()>& type) {
  const pid_t pid = driver.Pid();
  if (::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    type();
    return Kill_Point::Not_Traced;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  int status = 0;
  ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
  if (!Next_Stop(driver, status, deadline)) {
    ADD_FAILURE() << "the program did not stop for the trace";
    return Kill_Point::Ended;
  }
  ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  type();

  int changes = 0;
  bool key_read = false;
  Call call;
  while (Next_Stop(driver, status, deadline)) {
    long deliver = 0;
    if ((status & 0xff) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        call.number = info.entry.nr;
        for (std::size_t i = 0; i < call.args.size(); ++i)
          call.args[i] = info.entry.args[i];
        if (key_read && Waits_For_Input(call)) {
          ::kill(pid, SIGKILL);
          return Kill_Point::At_Prompt;
        }
        if (Is(call.number, SYS_exit_group) || Is(call.number, SYS_exit)) {
          // Let go before it ends, so that its end reaches the driver as any child's does.
          ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
          return Kill_Point::Ended;
        }
      } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && !info.exit.is_error) {
        if (Is(call.number, SYS_read) && call.args[0] == 0 && info.exit.rval > 0) key_read = true;
        if (Changes_A_File(pid, call) && ++changes == n) {
          ::kill(pid, SIGKILL);
          return Kill_Point::At_Change;
        }
      }
    } else if ((status >> 8) == 0) {
      // A signal on its way to the program: it is passed on.
      deliver = status & 0xff;
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver));
  }
  if (driver.Exited()) return Kill_Point::Ended;
  ADD_FAILURE() << "the traced program neither changed a file nor came back to a prompt";
  ::kill(pid, SIGKILL);
  return Kill_Point::Ended;
}

}  // namespace murk::test
