#include "common/lock_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/files.hpp"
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

// One end of a pipe a child uses to say it has reached a point.
struct Signal_Pipe {
  int fds[2];
  Signal_Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Signal_Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Tell() { (void)!::write(fds[1], "x", 1); }
  void Await() {
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
  }
};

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

// Many processes increment one counter under the lock; with a foreign lock file present at the
// start they all wait for it to go stale, and breaking it must still let only one in at a time.
class Shared_Counter : public ::testing::TestWithParam<const char*> {};

TEST_P(Shared_Counter, Loses_No_Update) {
  Temp_Dir dir;
  const std::string counter = dir / "COUNTER.DAT";
  std::string foreign = GetParam();
  if (!foreign.empty()) Replace_File(dir / foreign, "");
  constexpr int Processes = 12;
  constexpr int Rounds = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p)
    children.push_back(spawn([&] {
      for (int i = 0; i < Rounds; ++i) {
        File_Lock lock = Lock_File(quick_locks(), counter);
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

INSTANTIATE_TEST_SUITE_P(Lock_File, Shared_Counter,
                         ::testing::Values("", "COUNTER.DAX", "counter.dax"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           if (name.empty()) return std::string("No_Foreign_Lock");
                           return name == "COUNTER.DAX" ? std::string("Foreign_Lock")
                                                        : std::string("Foreign_Lock_Lower_Case");
                         });

TEST(Lock_File, A_Live_Holder_Is_Never_Broken) {
  Temp_Dir dir;
  const std::string guarded = dir / "PLAYER.DAT";
  const std::string released = dir / "RELEASED";
  Signal_Pipe holding;
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    holding.Tell();
    ::usleep(500000);  // ten times the stale limit
    Replace_File(released, "");
    return 0;
  });
  holding.Await();
  Lock_Wait_Info info;
  File_Lock lock = Lock_File(quick_locks(), guarded, &info);
  EXPECT_TRUE(File_Exists(released)) << "the lock was taken while its holder still held it";
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Created);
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

  Lock_Wait_Info info;
  File_Lock lock = Lock_File(quick_locks(), guarded, &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Dead_Holder);
  EXPECT_EQ(Read_File(dir / "MURKPLAY.DAX"), "murkhol3 " + std::to_string(::getpid()) + "\r\n");
  lock.Unlock();
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAX"));
}

TEST(Lock_File, Another_Programs_Lock_File_Is_Broken_When_Stale) {
  Temp_Dir dir;
  Replace_File(dir / "LOGNOW.TXX", "");
  Lock_Wait_Info info;
  File_Lock lock = Lock_File(quick_locks(), dir / "LOGNOW.TXT", &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Stale_Foreign);
  EXPECT_EQ(Read_File(dir / "LOGNOW.TXX").rfind("murkhol3 ", 0), 0u);
}

TEST(Lock_File, An_Exception_Leaves_No_Lock_Behind) {
  Temp_Dir dir;
  try {
    File_Lock lock = Lock_File(quick_locks(), dir / "MURKTIME.DAT");
    throw std::runtime_error("failed while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(File_Exists(dir / "MURKTIME.DAX"));
  Lock_Wait_Info info;
  File_Lock again = Lock_File(quick_locks(), dir / "MURKTIME.DAT", &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Created);
}

// The start-up clean-up of left-over lock files, and the try that does not wait.
TEST(Unlock_File, Removes_Left_Overs_But_Never_A_Live_Lock) {
  Temp_Dir dir;
  const std::string guarded = dir / "MURKPLAY.DAT";
  Unlock_File(guarded);  // no lock file: nothing happens

  Replace_File(dir / "murkplay.dax", "");  // another program's, in another case
  pid_t dead = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), dir / "MURKBACK.DAT");
    ::_exit(0);
    return 0;
  });
  ASSERT_EQ(wait_for(dead), 0);
  Unlock_File(guarded);
  Unlock_File(dir / "MURKBACK.DAT");
  EXPECT_FALSE(File_Exists(dir / "murkplay.dax"));
  EXPECT_FALSE(File_Exists(dir / "MURKBACK.DAX"));

  Signal_Pipe holding;
  Signal_Pipe done;
  pid_t holder = spawn([&] {
    File_Lock lock = Lock_File(quick_locks(), guarded);
    holding.Tell();
    done.Await();
    return 0;
  });
  holding.Await();
  Unlock_File(guarded);
  EXPECT_TRUE(File_Exists(dir / "MURKPLAY.DAX"));
  EXPECT_FALSE(Try_Lock_File(quick_locks(), guarded).has_value());
  done.Tell();
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_TRUE(Try_Lock_File(quick_locks(), guarded).has_value());
}

}  // namespace
}  // namespace murk
