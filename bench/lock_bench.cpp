// Lock_File under contention, side by side in the same run with two yardsticks: a plain flock()
// loop, and the create-exclusive lock-file loop of a DOS-era door (create the lock file only if it
// is not there, sleep 1 ms between tries, delete it). Many processes take and release the lock of
// one file, each time adding 1 to a counter in the guarded file. Prints the throughput, the CPU
// time all processes used, the longest single wait and the ratios; then the same with 100 other
// files in the directory; CPU per cycle, throughput and the longest wait at 2 to 256 processes,
// each beside both yardsticks; and one uncontended cycle.
// Last, one process holds the lock for 2 seconds while the others wait for it: the CPU they use
// meanwhile shows whether waiting spins (a spinning waiter burns a whole core).
//
//   lock_bench [--processes 32] [--cycles 500] [--dir DIR]
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/lock_file.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Child_Report {
  std::int64_t longest_wait_us = 0;
  std::int64_t total_wait_us = 0;
  int failures = 0;
};

void add_one(int fd) {
  std::int32_t value = 0;
  if (::pread(fd, &value, sizeof value, 0) < 0) value = 0;
  ++value;
  if (::pwrite(fd, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
    std::perror("pwrite");
}

std::int32_t read_counter(const std::string& path) {
  std::int32_t value = 0;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    if (::pread(fd, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) value = 0;
    ::close(fd);
  }
  return value;
}

// The lock layer's lines for the sysop (a long wait, a lock file taken over) are not wanted here.
murk::Lock_Context quiet_locks() {
  murk::Lock_Context locks;
  locks.report = [](std::string_view) {};
  return locks;
}

Child_Report run_murk_lock(const std::string& guarded, int cycles) {
  Child_Report report;
  int fd = ::open(guarded.c_str(), O_RDWR | O_CREAT, 0666);
  const murk::Lock_Context locks = quiet_locks();  // one per process, as a session has
  for (int i = 0; i < cycles; ++i) {
    auto asked = Clock::now();
    murk::File_Lock lock = murk::Lock_File(locks, guarded);
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked);
    report.longest_wait_us = std::max<std::int64_t>(report.longest_wait_us, waited.count());
    report.total_wait_us += waited.count();
    add_one(fd);
  }
  ::close(fd);
  return report;
}

Child_Report run_plain_flock(const std::string& guarded, int cycles) {
  Child_Report report;
  int fd = ::open(guarded.c_str(), O_RDWR | O_CREAT, 0666);
  for (int i = 0; i < cycles; ++i) {
    auto asked = Clock::now();
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked);
    report.longest_wait_us = std::max<std::int64_t>(report.longest_wait_us, waited.count());
    report.total_wait_us += waited.count();
    add_one(fd);
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return report;
}

// The simplest lock-file loop a DOS-era door uses: create the lock file only if it is not there,
// sleep a millisecond between tries, delete it to release.
Child_Report run_create_exclusive(const std::string& guarded, int cycles) {
  Child_Report report;
  const std::string lock_path = guarded.substr(0, guarded.size() - 1) + "Y";
  int fd = ::open(guarded.c_str(), O_RDWR | O_CREAT, 0666);
  for (int i = 0; i < cycles; ++i) {
    auto asked = Clock::now();
    int lock_fd;
    while ((lock_fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)) < 0) {
      if (errno != EEXIST) {
        ++report.failures;
        break;
      }
      ::usleep(1000);
    }
    ::close(lock_fd);
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked);
    report.longest_wait_us = std::max<std::int64_t>(report.longest_wait_us, waited.count());
    report.total_wait_us += waited.count();
    add_one(fd);
    ::unlink(lock_path.c_str());
  }
  ::close(fd);
  return report;
}

struct Result {
  double wall_s = 0;
  double cpu_s = 0;
  std::int64_t longest_wait_us = 0;
  double mean_wait_us = 0;
  std::int32_t counter = 0;
};

double cpu_seconds_of_children() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Body>
Result run(const std::string& guarded, int processes, int cycles, Body body) {
  ::unlink(guarded.c_str());
  double cpu_before = cpu_seconds_of_children();
  int reports[2];
  if (::pipe(reports) != 0) std::exit(1);
  // All children start together once every one of them is ready.
  int go[2];
  if (::pipe(go) != 0) std::exit(1);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(reports[0]);
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) std::_Exit(3);
      Child_Report report = body(guarded, cycles);
      if (::write(reports[1], &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        std::_Exit(2);
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  ::close(reports[1]);
  ::close(go[0]);
  auto start = Clock::now();
  ::close(go[1]);  // end of file releases every child at once

  Result result;
  Child_Report report;
  std::int64_t total_wait = 0;
  while (::read(reports[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
    result.longest_wait_us = std::max(result.longest_wait_us, report.longest_wait_us);
    total_wait += report.total_wait_us;
  }
  for (pid_t child : children)
    ::waitpid(child, nullptr, 0);
  result.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(reports[0]);
  result.cpu_s = cpu_seconds_of_children() - cpu_before;
  result.mean_wait_us = static_cast<double>(total_wait) / (processes * cycles);
  result.counter = read_counter(guarded);
  return result;
}

// One holder keeps the lock `hold_ms`; the others ask for it meanwhile. CPU seconds the waiters
// used, and the wall time they waited.
struct Idle_Result {
  double waiters_cpu_s = 0;
  double wall_s = 0;
};

Idle_Result idle_wait(const std::string& guarded, int waiters, int hold_ms) {
  Idle_Result result;
  int held[2];
  if (::pipe(held) != 0) std::exit(1);
  pid_t holder = ::fork();
  if (holder == 0) {
    murk::File_Lock lock = murk::Lock_File(quiet_locks(), guarded);
    if (::write(held[1], "x", 1) != 1) std::_Exit(2);
    ::usleep(static_cast<useconds_t>(hold_ms) * 1000);
    lock.Unlock();
    std::_Exit(0);
  }
  char c;
  if (::read(held[0], &c, 1) != 1) std::exit(1);
  ::close(held[0]);
  ::close(held[1]);
  ::waitpid(holder, nullptr, WNOHANG);
  double cpu_before = cpu_seconds_of_children();
  auto start = Clock::now();
  std::vector<pid_t> children;
  for (int p = 0; p < waiters; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      murk::File_Lock lock = murk::Lock_File(quiet_locks(), guarded);
      lock.Unlock();
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t child : children)
    ::waitpid(child, nullptr, 0);
  result.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  result.waiters_cpu_s = cpu_seconds_of_children() - cpu_before;
  ::waitpid(holder, nullptr, 0);
  return result;
}

void print(const char* name, const Result& result, int processes, int cycles) {
  int total = processes * cycles;
  std::printf(
      "%-10s %8.3f s wall  %9.0f cycles/s  CPU %7.3f s (%5.2f cores)  longest wait %8.2f ms"
      "  mean wait %7.3f ms  counter %d/%d%s\n",
      name, result.wall_s, total / result.wall_s, result.cpu_s, result.cpu_s / result.wall_s,
      result.longest_wait_us / 1000.0, result.mean_wait_us / 1000.0, result.counter, total,
      result.counter == total ? "" : "  LOST UPDATES");
}

void print_ratios(const Result& murk, const Result& simple) {
  std::printf(
      "Lock_File / O_EXCL loop: throughput %.2f, CPU %.2f, longest wait %.2f\n",
      simple.wall_s / murk.wall_s, murk.cpu_s / simple.cpu_s,
      static_cast<double>(murk.longest_wait_us) / static_cast<double>(simple.longest_wait_us));
}

// A directory with `others` files beside the guarded one (a LORD directory with many nodes).
std::string fresh_dir(const std::string& base, const std::string& name, int others) {
  std::string dir = base + "/" + name;
  std::filesystem::create_directory(dir);
  for (int i = 0; i < others; ++i) {
    int fd = ::open((dir + "/info." + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd >= 0) ::close(fd);
  }
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  int processes = 32;
  int cycles = 500;
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--processes")
      processes = std::atoi(argv[i + 1]);
    else if (option == "--cycles")
      cycles = std::atoi(argv[i + 1]);
    else if (option == "--dir")
      dir = argv[i + 1];
  }
  bool own_dir = dir.empty();
  if (own_dir) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lock_bench.XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    dir = pattern;
  }
  const int total = processes * cycles;
  bool all_counted = true;
  auto counted = [&](const Result& result, int expected) {
    all_counted = all_counted && result.counter == expected;
    return result;
  };
  std::printf("%d processes x %d lock/unlock cycles on one file in %s (%ld cores)\n", processes,
              cycles, dir.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));
  const std::string plain_dir = fresh_dir(dir, "plain", 0);
  Result plain = counted(run(plain_dir + "/PLAIN.DAT", processes, cycles, run_plain_flock), total);
  Result simple =
      counted(run(plain_dir + "/SIMPLE.DAT", processes, cycles, run_create_exclusive), total);
  Result murk = counted(run(plain_dir + "/MURKPLAY.DAT", processes, cycles, run_murk_lock), total);
  print("flock", plain, processes, cycles);
  print("O_EXCL", simple, processes, cycles);
  print("Lock_File", murk, processes, cycles);
  std::printf("throughput Lock_File / flock: %.3f\n", plain.wall_s / murk.wall_s);
  print_ratios(murk, simple);

  std::printf("\nthe same with 100 other files in the directory:\n");
  const std::string crowded = fresh_dir(dir, "crowded", 100);
  Result simple_crowded =
      counted(run(crowded + "/SIMPLE.DAT", processes, cycles, run_create_exclusive), total);
  Result murk_crowded =
      counted(run(crowded + "/MURKPLAY.DAT", processes, cycles, run_murk_lock), total);
  print("O_EXCL", simple_crowded, processes, cycles);
  print("Lock_File", murk_crowded, processes, cycles);
  std::printf("100 other files cost Lock_File %.1f %% of its throughput, %.1f %% more CPU\n",
              100.0 * (1.0 - murk.wall_s / murk_crowded.wall_s),
              100.0 * (murk_crowded.cpu_s / murk.cpu_s - 1.0));

  std::printf(
      "\nby the number of processes (%d cycles in all): CPU per cycle, cycles/s, longest wait\n",
      total);
  for (int n : {2, 8, 16, 32, 64, 128, 256}) {
    const int each = std::max(1, total / n);
    Result plain_n = counted(run(plain_dir + "/PLAIN.DAT", n, each, run_plain_flock), n * each);
    Result simple_n =
        counted(run(plain_dir + "/SIMPLE.DAT", n, each, run_create_exclusive), n * each);
    Result murk_n = counted(run(plain_dir + "/MURKPLAY.DAT", n, each, run_murk_lock), n * each);
    auto figures = [&](const Result& result) {
      std::printf("%7.1f us %8.0f/s %7.2f ms", 1e6 * result.cpu_s / (n * each),
                  n * each / result.wall_s, result.longest_wait_us / 1000.0);
    };
    std::printf("%3d processes: Lock_File ", n);
    figures(murk_n);
    std::printf(" | O_EXCL ");
    figures(simple_n);
    std::printf(" | flock ");
    figures(plain_n);
    std::printf(" | Lock_File / O_EXCL: CPU %.2f, throughput %.2f, longest wait %.2f\n",
                murk_n.cpu_s / simple_n.cpu_s, simple_n.wall_s / murk_n.wall_s,
                static_cast<double>(murk_n.longest_wait_us) /
                    static_cast<double>(std::max<std::int64_t>(1, simple_n.longest_wait_us)));
  }

  Result simple_one =
      counted(run(plain_dir + "/SIMPLE.DAT", 1, total, run_create_exclusive), total);
  Result murk_one = counted(run(plain_dir + "/MURKPLAY.DAT", 1, total, run_murk_lock), total);
  std::printf("\nuncontended cycle: Lock_File %.1f us, O_EXCL loop %.1f us (ratio %.2f)\n",
              1e6 * murk_one.wall_s / total, 1e6 * simple_one.wall_s / total,
              murk_one.wall_s / simple_one.wall_s);

  Idle_Result idle = idle_wait(plain_dir + "/MURKBACK.DAT", processes - 1, 2000);
  std::printf(
      "idle wait: %d processes waited %.2f s for a holder keeping the lock 2 s, using %.3f s"
      " of CPU together (%.4f cores)\n",
      processes - 1, idle.wall_s, idle.waiters_cpu_s, idle.waiters_cpu_s / idle.wall_s);
  if (own_dir) std::filesystem::remove_all(dir);
  return all_counted ? 0 : 1;
}
