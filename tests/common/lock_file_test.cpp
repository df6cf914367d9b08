#include "common/lock_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/signals.hpp"
#include "support/cue_pipe.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Temp_Dir;

// Another program's lock file is respected this long here, so no test waits out the real limit.
Lock_Context quick_locks() {
  Lock_Context locks;
  locks.stale_ms = 50;
  return locks;
}

// A clock that moves on a long way at every look, so limits of seconds pass at once.
Lock_Context hurried_locks() {
  Lock_Context locks;
  auto now = std::make_shared<std::int64_t>(1000);
  locks.now = [now] { return *now += Busy_Notice_Ms; };
  return locks;
}

// Runs `body` in a child process; its result becomes the exit code (0 = fine).
pid_t spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using test::Cue_Pipe;

// A process that never takes a lock, standing in for an unrelated program that has since been
// given the id of a process of ours that died.
struct Unrelated_Process {
  Cue_Pipe end;
  pid_t pid = spawn([this] {
    end.Await();
    return 0;
  });
  ~Unrelated_Process() {
    end.Tell();
    wait_for(pid);
  }
  // What a process of ours with that id left in the folder of `dir` when it died, a minute
  // before this one was given the id.
  void Leave_Park_In(const std::string& dir) const {
    const std::string park = dir + Gate_Folder + "/~" + std::to_string(pid) + "-1";
    Replace_File(park, "murkhol3 " + std::to_string(pid) + "\r\n");
    std::filesystem::last_write_time(
        park, std::filesystem::last_write_time(park) - std::chrono::minutes(1));
  }
};

// Waits for every child; one that has not ended by then (a lock line that stalls) is killed, so a
// stall fails the test instead of hanging it. True when all ended in time.
bool wait_for_all(const std::vector<pid_t>& children, std::vector<int>& codes,
                  std::chrono::seconds limit = std::chrono::seconds(90)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  codes.assign(children.size(), -1);
  std::size_t left = children.size();
  while (left > 0 && std::chrono::steady_clock::now() < give_up) {
    for (std::size_t n = 0; n < children.size(); ++n) {
      int status = 0;
      if (codes[n] >= 0 || ::waitpid(children[n], &status, WNOHANG) != children[n]) continue;
      codes[n] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      --left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (left == 0) return true;
  for (std::size_t n = 0; n < children.size(); ++n)
    if (codes[n] < 0) ::kill(children[n], SIGKILL);
  for (std::size_t n = 0; n < children.size(); ++n)
    if (codes[n] < 0) ::waitpid(children[n], nullptr, 0);
  return false;
}

// The requests that wait in the kernel for a lock on the file at `path` (the kernel lists them
// with "->" in /proc/locks, naming the file by its inode).
int waiting_on(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return 0;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream table("/proc/locks");
  int waiting = 0;
  for (std::string line; std::getline(table, line);)
    waiting += line.find("->") != std::string::npos && line.find(inode) != std::string::npos;
  return waiting;
}

bool wait_until_waiting_on(const std::string& path, int waiters) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waiting_on(path) < waiters) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::int32_t read_counter(const std::string& path) {
  Record_File file(path, 4, Record_File::Mode::Create_If_Missing);
  std::uint8_t bytes[4] = {};
  if (!file.Read(0, bytes)) return 0;
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
}

// Read, pause, write back: a lost update shows whenever two processes are inside at once.
void increment_counter(const std::string& path) {
  std::int32_t value = read_counter(path) + 1;
  ::usleep(20);
  Record_File file(path, 4, Record_File::Mode::Create_If_Missing);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 24)};
  file.Write(0, bytes);
}

std::string our_marker() {
  return "murkhol3 " + std::to_string(::getpid()) + "\r\n";
}

TEST(Lock_Name, Replaces_The_Last_Character_By_X) {
  struct Case {
    const char* guarded;
    const char* lock;
  };
  for (const Case& c :
       {Case{"/bbs/lair/MURKPLAY.DAT", "/bbs/lair/MURKPLAY.DAX"},
        Case{"/bbs/lord/LOGNOW.TXT", "/bbs/lord/LOGNOW.TXX"},
        Case{"/bbs/lair/LAIRTEMP.$$$", "/bbs/lair/LAIRTEMP.$$X"},
        Case{"/bbs/Lord/player.dat", "/bbs/Lord/PLAYER.DAX"}, Case{"MURKEDIT.CFG", "MURKEDIT.CFX"}})
    EXPECT_EQ(Lock_Name(c.guarded), c.lock) << c.guarded;
}

// Many processes increment one counter under the lock; with another program's lock file present
// at the start (in our spelling or another) they all wait for it to go stale, and breaking it must
// still let only one in at a time.
class Shared_Counter : public ::testing::TestWithParam<const char*> {};

TEST_P(Shared_Counter, Loses_No_Update) {
  Temp_Dir dir;
  const std::string counter = dir / "COUNTER.DAT";
  std::string foreign = GetParam();
  if (!foreign.empty()) Replace_File(dir / foreign, "");
  // Files of other programs beside it, which the search for other spellings must pass over.
  for (int i = 0; i < 20; ++i)
    Replace_File(dir / ("info." + std::to_string(i)), "");
  constexpr int Processes = 12;
  constexpr int Rounds = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p)
    children.push_back(spawn([&] {
      const Lock_Context locks = quick_locks();
      for (int i = 0; i < Rounds; ++i) {
        File_Lock lock = Lock_File(locks, counter);
        increment_counter(counter);
      }
      return 0;
    }));
  for (pid_t child : children)
    EXPECT_EQ(wait_for(child), 0);
  EXPECT_EQ(read_counter(counter), Processes * Rounds);
  EXPECT_FALSE(File_Exists(dir / "COUNTER.DAX"));
  if (!foreign.empty()) {
    EXPECT_FALSE(File_Exists(dir / foreign));
  }
}

// However long the line of waiters grows, it never closes into a circle: each of many processes
// takes the lock again and again, and every update is counted.
class Long_Line : public ::testing::TestWithParam<int> {};

bool long_runs() {
  const char* value = std::getenv("MURK_LONG_TESTS");
  return value != nullptr && std::string_view(value) == "1";
}

// The longest line is for the long runs only.
constexpr int Longest_Line = 1000;

TEST_P(Long_Line, Loses_No_Update_And_Never_Stalls) {
  Temp_Dir dir;
  const std::string counter = dir / "COUNTER.DAT";
  const int processes = GetParam();
  if (processes == Longest_Line && !long_runs()) GTEST_SKIP() << "for MURK_LONG_TESTS=1";
  const int rounds = long_runs() ? 60 : 15;
  Cue_Pipe go;  // all start at once, so the line is as long as it gets
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p)
    children.push_back(spawn([&] {
      const Lock_Context locks = quick_locks();
      go.Await();
      for (int i = 0; i < rounds; ++i) {
        File_Lock lock = Lock_File(locks, counter);
        increment_counter(counter);
      }
      return 0;
    }));
  for (int p = 0; p < processes; ++p)
    go.Tell();
  std::vector<int> codes;
  ASSERT_TRUE(wait_for_all(children, codes)) << "the line stalled";
  for (int code : codes)
    EXPECT_EQ(code, 0);
  EXPECT_EQ(read_counter(counter), processes * rounds);
  EXPECT_FALSE(File_Exists(dir / "COUNTER.DAX"));
}

INSTANTIATE_TEST_SUITE_P(Lock_File, Long_Line, ::testing::Values(64, 65, 128, 300, Longest_Line),
                         [](const auto& param_info) {
                           return std::to_string(param_info.param) + "_Processes";
                         });

// A line forms behind a holder; then some of its waiters end while they wait (killed, or leaving
// because the host asks the program to end), and the holder is killed. The line heals: the others
// are served in turn, the dead holder's lock file is taken over at once, no update is lost.
TEST(Lock_File, A_Line_Heals_When_Its_Holder_And_Waiters_End_Midway) {
  enum class End { Killed, Asked_To_End };
  for (End end : {End::Killed, End::Asked_To_End}) {
    SCOPED_TRACE(end == End::Killed ? "waiters killed" : "waiters asked to end");
    Temp_Dir dir;
    const std::string counter = dir / "COUNTER.DAT";
    constexpr int Waiters = 40;
    constexpr int Rounds = 5;
    // The exit code of a waiter that left on a request to end, plus the rounds it was served.
    constexpr int Left_After = 10;
    Cue_Pipe holding;
    const pid_t holder = spawn([&] {
      File_Lock lock = Lock_File(quick_locks(), counter);
      holding.Tell();
      ::pause();
      return 0;
    });
    holding.Await();
    std::vector<pid_t> waiters;
    for (int p = 0; p < Waiters; ++p)
      waiters.push_back(spawn([&] {
        Signal_Watch signals;
        Lock_Context locks = quick_locks();
        locks.check = [&](const Lock_Waiting&) {
          if (signals.Terminating()) throw std::runtime_error("the host asked to end");
        };
        // A request to end leaves a wait, not a lock that is free when asked for: a waiter
        // asked to end may still be served a few times before its next wait. It tells how many.
        int done = 0;
        try {
          for (; done < Rounds; ++done) {
            File_Lock lock = Lock_File(locks, counter);
            increment_counter(counter);
          }
        } catch (const std::runtime_error&) {
          return Left_After + done;
        }
        return 0;
      }));
    ASSERT_TRUE(wait_until_waiting_on(dir / (std::string(Gate_Folder) + "/COUNTER.DAX"), Waiters));
    int ended = 0;
    for (int p = 0; p < Waiters; p += 3, ++ended)
      ::kill(waiters[p], end == End::Killed ? SIGKILL : SIGHUP);
    ::kill(holder, SIGKILL);
    std::vector<int> codes;
    ASSERT_TRUE(wait_for_all(waiters, codes)) << "the line stalled";
    int served_to_leavers = 0;
    for (int p = 0; p < Waiters; ++p) {
      if (p % 3 != 0) {
        EXPECT_EQ(codes[p], 0) << p;
      } else if (end == End::Killed) {
        EXPECT_EQ(codes[p], 128 + SIGKILL) << p;
      } else {
        EXPECT_GE(codes[p], Left_After) << p;
        EXPECT_LT(codes[p], Left_After + Rounds) << p;
        served_to_leavers += codes[p] - Left_After;
      }
    }
    EXPECT_EQ(wait_for(holder), 128 + SIGKILL);
    EXPECT_EQ(read_counter(counter), (Waiters - ended) * Rounds + served_to_leavers);
    EXPECT_FALSE(File_Exists(dir / "COUNTER.DAX"));
  }
}

INSTANTIATE_TEST_SUITE_P(Lock_File, Shared_Counter,
                         ::testing::Values("", "COUNTER.DAX", "counter.dax", "Counter.Dax"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           if (name.empty()) return std::string("No_Foreign_Lock");
                           if (name == "COUNTER.DAX") return std::string("Foreign_Lock");
                           return name == "counter.dax" ? std::string("Foreign_Lock_Lower_Case")
                                                        : std::string("Foreign_Lock_Mixed_Case");
                         });

// The waiter's clock races past the stale limit and the notice time while the holder keeps the
// lock: it tells its caller once, names the holder, and still waits for the release.
TEST(Lock_File, A_Live_Holder_Is_Never_Broken_And_A_Long_Wait_Is_Told_Once) {
  Temp_Dir dir;
  const std::string guarded = dir / "PLAYER.DAT";
  const std::string released = dir / "RELEASED";
  Cue_Pipe holding;
  Cue_Pipe waiting;
  Cue_Pipe let_go;
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    holding.Tell();
    let_go.Await();
    Replace_File(released, "");
    return 0;
  });
  holding.Await();
  pid_t waiter = spawn([&] {
    Lock_Context locks = hurried_locks();
    int told = 0;
    long named = 0;
    int over = 0;  // the end of a wait that was told of
    locks.busy = [&](const Lock_Busy& busy) {
      ++told;
      named = busy.holder_pid;
      if (over == 0) waiting.Tell();
    };
    locks.busy_over = [&] { ++over; };
    Lock_Wait_Info info;
    File_Lock lock = Lock_File(locks, guarded, &info);
    if (!File_Exists(released)) return 10;  // taken while its holder still held it
    if (told != 1) return 11;
    if (named != holder) return 12;
    if (info.how != Lock_Wait_Info::Taken::Created) return 13;
    if (over != 1) return 14;
    return 0;
  });
  waiting.Await();
  EXPECT_TRUE(Lock_Held_By_Live_Process(dir / "PLAYER.DAX"));
  let_go.Tell();
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_EQ(wait_for(waiter), 0);
}

// The lines a process wrote to its standard error, one for each write (a socket that keeps each
// write as one packet stands in for it).
struct Standard_Error_Writes {
  int sockets[2] = {-1, -1};
  Standard_Error_Writes() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    ::fcntl(sockets[0], F_SETFL, O_NONBLOCK);
  }
  ~Standard_Error_Writes() {
    ::close(sockets[0]);
    ::close(sockets[1]);
  }
  Standard_Error_Writes(const Standard_Error_Writes&) = delete;
  Standard_Error_Writes& operator=(const Standard_Error_Writes&) = delete;
  void Become_Standard_Error() const { ::dup2(sockets[1], 2); }
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    char packet[4096];
    for (ssize_t got; (got = ::recv(sockets[0], packet, sizeof packet, 0)) > 0;)
      writes.emplace_back(packet, static_cast<std::size_t>(got));
    return writes;
  }
};

// A wait that lasts tells who keeps the lock, truly: a process of ours as it named itself in the
// lock's permanent file, with or without its lock file, or another program by its lock file. The
// line for the sysop leaves in one write, so lines of many waiting nodes never mix.
TEST(Lock_File, A_Long_Wait_Names_Who_Holds_The_Lock_In_One_Line) {
  enum class Holder { Ours, Ours_Without_Lock_File, Another_Program };
  // What the line says after "held by ".
  auto told_of = [](Holder holder, pid_t pid) -> std::string {
    switch (holder) {
      case Holder::Ours:
        return "process " + std::to_string(pid) + " (its lock file stands)";
      case Holder::Ours_Without_Lock_File:
        return "process " + std::to_string(pid) + " (no lock file stands)";
      case Holder::Another_Program:
        break;
    }
    return "another program (its lock file stands, and no process of ours holds the lock)";
  };
  for (Holder kept_by : {Holder::Ours, Holder::Ours_Without_Lock_File, Holder::Another_Program}) {
    SCOPED_TRACE(told_of(kept_by, 0));
    Temp_Dir dir;
    const std::string guarded = dir / "PLAYER.DAT";
    const std::string lock_file = dir / "PLAYER.DAX";
    Cue_Pipe holding;
    Cue_Pipe told;
    Cue_Pipe let_go;
    pid_t holder = 0;
    if (kept_by == Holder::Another_Program) {
      Replace_File(lock_file, "");
    } else {
      holder = spawn([&] {
        File_Lock lock = Lock_File(quick_locks(), guarded);
        if (kept_by == Holder::Ours_Without_Lock_File) Remove_Name(lock_file);
        holding.Tell();
        let_go.Await();
        return 0;
      });
      holding.Await();
    }
    Standard_Error_Writes errors;
    const pid_t waiter = spawn([&] {
      errors.Become_Standard_Error();
      Lock_Context locks = hurried_locks();
      locks.stale_ms = 4 * Busy_Notice_Ms;  // another program's lock outlasts the notice
      Lock_Busy seen;
      locks.busy = [&](const Lock_Busy& busy) {
        seen = busy;
        told.Tell();
      };
      File_Lock lock = Lock_File(locks, guarded);
      if (seen.held_by_ours != (kept_by != Holder::Another_Program)) return 10;
      if (seen.holder_pid != holder) return 11;
      const Lock_Busy::File file = kept_by == Holder::Ours ? Lock_Busy::File::Holders
                                   : kept_by == Holder::Ours_Without_Lock_File
                                       ? Lock_Busy::File::None
                                       : Lock_Busy::File::Another_Programs;
      return seen.lock_file == file ? 0 : 12;
    });
    told.Await();
    if (holder != 0) {
      let_go.Tell();
      EXPECT_EQ(wait_for(holder), 0);
    }
    EXPECT_EQ(wait_for(waiter), 0);
    const std::vector<std::string> writes = errors.Writes();
    ASSERT_FALSE(writes.empty());
    const std::string expected = told_of(kept_by, holder);
    const std::string& line = writes[0];
    EXPECT_TRUE(line.starts_with("murkhol3: waited ")) << line;
    EXPECT_TRUE(
        line.ends_with(" s for " + lock_file + ", held by " + expected + "; still waiting\n"))
        << line;
    if (kept_by == Holder::Another_Program) {
      ASSERT_EQ(writes.size(), 2u);
      EXPECT_TRUE(writes[1].starts_with("murkhol3: took over " + lock_file +
                                        ", another program's lock file, after "))
          << writes[1];
    } else {
      EXPECT_EQ(writes.size(), 1u);
    }
  }
}

// The host's request to end reaches a node that waits for a lock: the wait is left at once (the
// program's exit steps follow), and the holder keeps its lock.
TEST(Lock_File, A_Wait_Ends_When_The_Host_Asks_The_Program_To_End) {
  Temp_Dir dir;
  const std::string guarded = dir / "MURKPLAY.DAT";
  Cue_Pipe holding;
  Cue_Pipe waiting;
  Cue_Pipe let_go;
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    holding.Tell();
    let_go.Await();
    return 0;
  });
  holding.Await();
  pid_t waiter = spawn([&] {
    Signal_Watch signals;
    Lock_Context locks;
    locks.busy_after_ms = 0;
    locks.busy = [&](const Lock_Busy&) { waiting.Tell(); };
    locks.check = [&](const Lock_Waiting&) {
      if (signals.Terminating()) throw std::runtime_error("the host asked to end");
    };
    try {
      File_Lock lock = Lock_File(locks, guarded);
    } catch (const std::runtime_error&) {
      return 7;
    }
    return 0;
  });
  waiting.Await();
  ::kill(waiter, SIGHUP);
  EXPECT_EQ(wait_for(waiter), 7);
  EXPECT_TRUE(Lock_Held_By_Live_Process(dir / "MURKPLAY.DAX"));
  let_go.Tell();
  EXPECT_EQ(wait_for(holder), 0);
}

TEST(Lock_File, A_Dead_Holder_Is_Taken_Over_At_Once) {
  Temp_Dir dir;
  const std::string guarded = dir / "MURKPLAY.DAT";
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    ::_exit(0);  // dies holding it: no destructor runs
    return 0;
  });
  ASSERT_EQ(wait_for(holder), 0);
  ASSERT_TRUE(File_Exists(dir / "MURKPLAY.DAX"));
  EXPECT_FALSE(Lock_Held_By_Live_Process(dir / "MURKPLAY.DAX"));

  Lock_Context locks;  // the real stale limit: a dead holder is not waited for
  Lock_Wait_Info info;
  File_Lock lock = Lock_File(locks, guarded, &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Dead_Holder);
  EXPECT_LT(info.waited_ms, Stale_Lock_Ms);
  EXPECT_EQ(Read_File(dir / "MURKPLAY.DAX"), our_marker());
  lock.Unlock();
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAX"));

  // A lock file of ours whose process id an unrelated process has been given since (its holder
  // made it a minute before).
  const Unrelated_Process unrelated;
  Replace_File(dir / "MURKPLAY.DAX", "murkhol3 " + std::to_string(unrelated.pid) + "\r\n");
  std::filesystem::last_write_time(
      dir / "MURKPLAY.DAX",
      std::filesystem::last_write_time(dir / "MURKPLAY.DAX") - std::chrono::minutes(1));
  File_Lock again = Lock_File(locks, guarded, &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Dead_Holder);
  EXPECT_LT(info.waited_ms, Stale_Lock_Ms);
}

// A process forked from a holder shares its open files and with them their kernel locks. Its copy
// of the lock is not its own: letting it go leaves the holder's lock as it was, and when it asks
// for the lock itself it waits like any other process.
TEST(Lock_File, A_Process_Forked_From_A_Holder_Leaves_The_Lock_With_The_Holder) {
  Temp_Dir dir;
  const Lock_Context locks = quick_locks();
  const std::string guarded = dir / "PLAYER.DAT";
  File_Lock lock = Lock_File(locks, guarded);
  const pid_t child = spawn([&] {
    File_Lock copy = std::move(lock);
    copy.Unlock();
    if (Read_File(dir / "PLAYER.DAX") != "murkhol3 " + std::to_string(::getppid()) + "\r\n")
      return 10;
    return Try_Lock_File(locks, guarded) ? 11 : 0;
  });
  EXPECT_EQ(wait_for(child), 0);
  EXPECT_EQ(Read_File(dir / "PLAYER.DAX"), our_marker());
  const pid_t other = spawn([&] { return Try_Lock_File(quick_locks(), guarded) ? 12 : 0; });
  EXPECT_EQ(wait_for(other), 0);
  lock.Unlock();
  EXPECT_FALSE(File_Exists(dir / "PLAYER.DAX"));
}

// The lock's permanent file is removed and made anew (the folder cleared by hand) while a holder
// holds the lock and a line waits on the old file. Newcomers meet on the new file: they respect the
// live holder's lock file instead of taking it for a dead one's, the old line moves over to the new
// file as it is served, and no two processes are ever inside at once.
TEST(Lock_File, A_Permanent_File_Made_Anew_Meanwhile_Lets_No_Two_In) {
  Temp_Dir dir;
  const std::string counter = dir / "COUNTER.DAT";
  const std::string gate = dir / (std::string(Gate_Folder) + "/COUNTER.DAX");
  constexpr int Each_Side = 6;
  constexpr int Rounds = 5;
  auto counting = [&] {
    Lock_Context locks;
    locks.stale_ms = 60000;  // the holder's lock file is respected, not waited out
    for (int i = 0; i < Rounds; ++i) {
      File_Lock lock = Lock_File(locks, counter);
      increment_counter(counter);
    }
    return 0;
  };
  Cue_Pipe holding;
  Cue_Pipe let_go;
  const pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), counter);
    holding.Tell();
    let_go.Await();
    increment_counter(counter);
    return Read_File(dir / "COUNTER.DAX") == our_marker() ? 0 : 10;
  });
  holding.Await();
  std::vector<pid_t> children;
  for (int p = 0; p < Each_Side; ++p)
    children.push_back(spawn(counting));
  ASSERT_TRUE(wait_until_waiting_on(gate, Each_Side));
  ASSERT_TRUE(Remove_Name(gate));
  for (int p = 0; p < Each_Side; ++p)
    children.push_back(spawn(counting));
  // One of the newcomers holds the new file and waits for the holder's lock file to go.
  for (int look = 0; !Lock_Held_By_Live_Process(dir / "COUNTER.DAX"); ++look) {
    ASSERT_LT(look, 30000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  let_go.Tell();
  EXPECT_EQ(wait_for(holder), 0);
  std::vector<int> codes;
  ASSERT_TRUE(wait_for_all(children, codes)) << "the line stalled";
  for (int code : codes)
    EXPECT_EQ(code, 0);
  EXPECT_EQ(read_counter(counter), 1 + 2 * Each_Side * Rounds);
  EXPECT_FALSE(File_Exists(dir / "COUNTER.DAX"));
}

// Another program's lock file is respected until it has stood for the stale limit, and taken over
// at the limit itself: one millisecond younger it still stands.
TEST(Lock_File, Another_Programs_Lock_File_Is_Taken_Over_At_The_Stale_Limit_To_The_Tick) {
  Temp_Dir dir;
  Replace_File(dir / "PLAYER.DAX", "");  // another program's
  Lock_Context locks;                    // the real limit, on a clock that only the pauses move
  constexpr std::int64_t Start = 1000;
  auto now = std::make_shared<std::int64_t>(Start);
  locks.now = [now] { return *now; };
  int pauses = 0;
  bool respected_just_short_of_it = false;
  locks.pause = [&](int) {
    ++pauses;
    if (pauses == 1) {
      *now = Start + Stale_Lock_Ms - 1;
    } else if (pauses == 2) {
      respected_just_short_of_it = Read_File(dir / "PLAYER.DAX").empty();
      *now = Start + Stale_Lock_Ms;
    } else {
      *now += 1;  // a limit not kept to the tick is passed late, and shows in the wait
    }
  };
  Lock_Wait_Info info;
  File_Lock lock = Lock_File(locks, dir / "PLAYER.DAT", &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Stale_Foreign);
  EXPECT_TRUE(respected_just_short_of_it);
  EXPECT_EQ(info.waited_ms, Stale_Lock_Ms);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(Read_File(dir / "PLAYER.DAX"), our_marker());
}

// What may stand at a lock name that no process of ours made. Another program's lock file is
// respected for the stale limit; anything else is stale at once. Either way only the name goes:
// nothing is written into the file it stands for, and no link is followed.
TEST(Lock_File, Whatever_Stands_At_The_Lock_Name_Only_The_Name_Is_Taken_Over) {
  struct Case {
    const char* what;
    std::function<void(const std::string& lock, const std::string& victim)> make;
    bool respected;  // waited for until stale
  };
  const std::vector<Case> cases = {
      {"another program's lock file",
       [](const std::string& lock, const std::string&) { Replace_File(lock, ""); }, true},
      {"a hard link to another file",
       [](const std::string& lock, const std::string& victim) {
         ASSERT_EQ(::link(victim.c_str(), lock.c_str()), 0);
       },
       true},
      {"a symbolic link to another file",
       [](const std::string& lock, const std::string& victim) {
         ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
       },
       false},
      {"a symbolic link to nowhere",
       [](const std::string& lock, const std::string& victim) {
         ASSERT_EQ(::symlink((victim + ".gone").c_str(), lock.c_str()), 0);
       },
       false},
      {"a FIFO", [](const std::string& lock, const std::string&) { ::mkfifo(lock.c_str(), 0666); },
       false},
      {"an empty directory",
       [](const std::string& lock, const std::string&) { ::mkdir(lock.c_str(), 0777); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Temp_Dir dir;
    const std::string victim = dir / "victim.txt";
    Replace_File(victim, "precious");
    c.make(dir / "PLAYER.DAX", victim);
    // Respected: the waiter's clock must pass the limit. Not respected: taken at once on the real
    // clock, with the real limit.
    Lock_Context locks = c.respected ? hurried_locks() : Lock_Context{};
    Lock_Wait_Info info;
    File_Lock lock = Lock_File(locks, dir / "PLAYER.DAT", &info);
    EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Stale_Foreign);
    if (c.respected)
      EXPECT_GE(info.waited_ms, Stale_Lock_Ms);
    else
      EXPECT_LT(info.waited_ms, Stale_Lock_Ms / 2);
    EXPECT_EQ(Read_File(victim), "precious");
    EXPECT_EQ(Read_File(dir / "PLAYER.DAX"), our_marker());
    struct stat made;
    struct stat other;
    ASSERT_EQ(::lstat((dir / "PLAYER.DAX").c_str(), &made), 0);
    ASSERT_EQ(::stat(victim.c_str(), &other), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_NE(made.st_ino, other.st_ino);
    lock.Unlock();
    EXPECT_FALSE(File_Exists(dir / "PLAYER.DAX"));
    EXPECT_EQ(Read_File(victim), "precious");
  }
}

// The folder of permanent files is ours; whatever a hostile hand leaves there is not followed.
TEST(Lock_File, The_Permanent_Files_Are_Never_Taken_Through_A_Link) {
  Temp_Dir dir;
  const std::string victim = dir / "victim.txt";
  Replace_File(victim, "precious");
  std::filesystem::create_directory(dir / "elsewhere");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / Gate_Folder).c_str()), 0);
  { File_Lock lock = Lock_File(quick_locks(), dir / "LOGNOW.TXT"); }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
  ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(dir / Gate_Folder)));

  const std::string gate = dir / (std::string(Gate_Folder) + "/GARDEN.TXX");
  ASSERT_EQ(::symlink(victim.c_str(), gate.c_str()), 0);
  { File_Lock lock = Lock_File(quick_locks(), dir / "GARDEN.TXT"); }
  EXPECT_EQ(Read_File(victim), "precious");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(gate)));

  // A directory with files in it where a permanent file belongs is not emptied: the lock fails,
  // naming that directory, and nothing in it is touched.
  const std::string full = dir / (std::string(Gate_Folder) + "/PLAYER.DAX");
  std::filesystem::create_directories(full);
  Replace_File(full + "/kept", "precious");
  try {
    File_Lock lock = Lock_File(quick_locks(), dir / "PLAYER.DAT");
    ADD_FAILURE() << "locked through a full directory";
  } catch (const Io_Error& error) {
    EXPECT_EQ(error.path(), full);
    EXPECT_NE(std::string(error.what()).find(" PLAYER.DAX in " + dir / Gate_Folder + "/"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Read_File(full + "/kept"), "precious");
  EXPECT_FALSE(File_Exists(dir / "PLAYER.DAX"));
}

TEST(Lock_File, An_Exception_Leaves_No_Lock_Behind) {
  Temp_Dir dir;
  const Lock_Context locks = quick_locks();
  try {
    File_Lock lock = Lock_File(locks, dir / "MURKTIME.DAT");
    throw std::runtime_error("failed while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(File_Exists(dir / "MURKTIME.DAX"));
  Lock_Wait_Info info;
  File_Lock again = Lock_File(locks, dir / "MURKTIME.DAT", &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Created);
  EXPECT_THROW((void)Lock_File(locks, dir / "murktime.dat"), std::logic_error)
      << "a lock this process holds already";
}

// The start-up clean-up of left-over lock files, and the try that does not wait.
TEST(Unlock_File, Removes_Left_Overs_But_Never_A_Live_Lock) {
  Temp_Dir dir;
  const Lock_Context locks = quick_locks();
  const std::string guarded = dir / "MURKPLAY.DAT";
  Unlock_File(locks, guarded);  // no lock file: nothing happens
  EXPECT_FALSE(File_Exists(dir / Gate_Folder));

  Replace_File(dir / "murkplay.dax", "");  // another program's, in another case
  pid_t dead = spawn([&] {
    const Lock_Context child_locks = quick_locks();
    File_Lock lock = Lock_File(child_locks, dir / "MURKBACK.DAT");
    ::_exit(0);
    return 0;
  });
  ASSERT_EQ(wait_for(dead), 0);
  Unlock_File(locks, guarded);
  Unlock_File(locks, dir / "MURKBACK.DAT");
  EXPECT_FALSE(File_Exists(dir / "murkplay.dax"));
  EXPECT_FALSE(File_Exists(dir / "MURKBACK.DAX"));
  // What the dead process kept in the folder goes too; a running process's stays.
  auto kept_by = [&](pid_t pid) {
    int found = 0;
    for (const std::string& name : Directory_Names(dir / Gate_Folder))
      found += name.rfind("~" + std::to_string(pid) + "-", 0) == 0;
    return found;
  };
  { File_Lock mine = Lock_File(locks, dir / "MK-USAGE.TXT"); }
  const Unrelated_Process unrelated;  // has the id of another process of ours that died
  unrelated.Leave_Park_In(dir.Path());
  ASSERT_EQ(kept_by(dead), 1);
  Remove_Left_Over_Lock_Files(dir.Path());
  EXPECT_EQ(kept_by(dead), 0);
  EXPECT_EQ(kept_by(unrelated.pid), 0);
  EXPECT_EQ(kept_by(::getpid()), 1);

  Cue_Pipe holding;
  Cue_Pipe done;
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    holding.Tell();
    done.Await();
    return 0;
  });
  holding.Await();
  Unlock_File(locks, guarded);
  EXPECT_TRUE(File_Exists(dir / "MURKPLAY.DAX"));
  EXPECT_FALSE(Try_Lock_File(locks, guarded).has_value());
  done.Tell();
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_TRUE(Try_Lock_File(locks, guarded).has_value());

  Replace_File(dir / "murkplay.dax", "");  // Try_Lock_File never breaks another program's lock
  EXPECT_FALSE(Try_Lock_File(locks, guarded).has_value());
  EXPECT_TRUE(std::filesystem::exists(dir / "murkplay.dax"));
  EXPECT_FALSE(std::filesystem::exists(dir / "MURKPLAY.DAX"));
}

// Every visit begins with the clean-up of what dead processes left in the folder, while other
// processes are just making their own files there: none of them loses its file's name from under
// a lock it is taking, and none is cleared away once its mark is on it.
TEST(Remove_Left_Over_Lock_Files, Never_Costs_A_Starting_Process_Its_Lock) {
  Temp_Dir dir;
  constexpr int Processes = 24;
  constexpr int Rounds = 100;
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p)
    children.push_back(spawn([&] {
      for (int i = 0; i < Rounds; ++i) {
        const Lock_Context locks = quick_locks();  // a new process's first lock, each time
        Remove_Left_Over_Lock_Files(dir.Path());
        File_Lock lock = Lock_File(locks, dir / "PLAYER.DAT");
      }
      return 0;
    }));
  std::vector<int> codes;
  ASSERT_TRUE(wait_for_all(children, codes));
  for (int code : codes)
    EXPECT_EQ(code, 0);
}

// The sysop's REMOVE takes the lock folder away, but not while a process of ours still uses it,
// and says why it stays. A process that merely has the id a dead one of ours had does not keep it.
TEST(Remove_Lock_Folder, Goes_Only_When_No_Live_Process_Of_Ours_Uses_It) {
  enum class Other { Holding_A_Lock, Between_Locks, Unrelated_With_A_Dead_Ones_Id, Full_Directory };
  for (Other other : {Other::Holding_A_Lock, Other::Between_Locks,
                      Other::Unrelated_With_A_Dead_Ones_Id, Other::Full_Directory}) {
    SCOPED_TRACE(static_cast<int>(other));
    Temp_Dir dir;
    const Lock_Context locks = quick_locks();
    { File_Lock lock = Lock_File(locks, dir / "MURKTIME.DAT"); }
    Cue_Pipe ready;
    Cue_Pipe done;
    pid_t node = 0;
    std::string expected;  // why the folder stays; empty when it goes
    Unrelated_Process unrelated;
    switch (other) {
      case Other::Holding_A_Lock:
      case Other::Between_Locks:
        node = spawn([&] {
          const Lock_Context child_locks = quick_locks();
          std::optional<File_Lock> lock = Lock_File(child_locks, dir / "MURKPLAY.DAT");
          if (other == Other::Between_Locks) lock.reset();
          ready.Tell();
          done.Await();
          return 0;
        });
        ready.Await();
        expected = "a Murkhollow process (" + std::to_string(node) + ") still runs";
        break;
      case Other::Unrelated_With_A_Dead_Ones_Id:
        unrelated.Leave_Park_In(dir.Path());
        break;
      case Other::Full_Directory:
        std::filesystem::create_directories(dir / (std::string(Gate_Folder) + "/PLAYER.DAX/x"));
        expected = "Run-time error";
        break;
    }
    const std::string left = Remove_Lock_Folder(dir.Path());
    EXPECT_TRUE(left.starts_with(expected)) << left;
    EXPECT_EQ(std::filesystem::exists(dir / Gate_Folder), !expected.empty());
    if (other == Other::Full_Directory) {
      EXPECT_NE(left.find(dir / (std::string(Gate_Folder) + "/")), std::string::npos) << left;
    }
    if (node != 0) {
      done.Tell();
      EXPECT_EQ(wait_for(node), 0);
      EXPECT_EQ(Remove_Lock_Folder(dir.Path()), "");
      EXPECT_FALSE(std::filesystem::exists(dir / Gate_Folder));
    }
  }
  Temp_Dir dir;
  const Lock_Context locks = quick_locks();
  { File_Lock again = Lock_File(locks, dir / "MURKTIME.DAT"); }  // made anew when needed
  EXPECT_TRUE(std::filesystem::is_directory(dir / Gate_Folder));
}

}  // namespace
}  // namespace murk
