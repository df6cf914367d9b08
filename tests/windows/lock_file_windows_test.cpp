#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "common/lock_file.hpp"
#include "lock_child.hpp"
#include "platform/files.hpp"
#include "support/read_back.hpp"
#include "win_driver.hpp"

// The lock protocol between real Windows processes: the same guarantees as on POSIX, on
// Windows' own file locking.
namespace murk::test {
namespace {

using namespace std::chrono_literals;

bool wait_for_file(const std::string& path, Child& child) {
  for (int tries = 0; tries < 3000; ++tries) {
    if (File_Exists(path)) return true;
    if (child.Wait(10ms)) return File_Exists(path);
  }
  return false;
}

// With another program's lock file there at the start, they all wait for it to go stale (about
// three seconds), and breaking it still lets only one in at a time.
class Windows_Shared_Counter : public ::testing::TestWithParam<bool> {};

TEST_P(Windows_Shared_Counter, Processes_Counting_Under_The_Lock_Lose_No_Update) {
  Temp_Dir dir("murk-lock");
  const Lock_Context locks;
  if (GetParam()) Create_If_Missing(dir / "COUNTER.DAX");
  // Half of them name the file in lower case: Windows' names are case-blind, and so is the lock.
  std::vector<std::unique_ptr<Child>> children;
  for (const char* name :
       {"COUNTER.DAT", "counter.dat", "COUNTER.DAT", "Counter.Dat", "COUNTER.DAT", "counter.dat"})
    children.push_back(std::make_unique<Child>(Lock_Child_Command("count", dir / name, "150"),
                                               Child::Environment{}));
  for (auto& child : children)
    EXPECT_EQ(child->Wait(120s), 0);
  EXPECT_EQ(Read_Counter(dir / "COUNTER.DAT"), 6 * 150);
  // No lock file is left, nor any other file beside the counter (the lock's own folder aside).
  std::map<std::string, std::string> left = List_Directory_Upper(dir.Path());
  left.erase(".MURKLOCK");
  EXPECT_EQ(left.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows_Locks, Windows_Shared_Counter, ::testing::Bool(),
                         [](const auto& param_info) {
                           return std::string(param_info.param ? "Foreign_Lock"
                                                               : "No_Foreign_Lock");
                         });

TEST(Windows_Locks, A_Live_Holder_Is_Never_Broken_And_Its_Release_Lets_A_Waiter_In) {
  Temp_Dir dir("murk-lock");
  const Lock_Context locks;
  const std::string guarded = dir / "MURKPLAY.DAT";
  const std::string held = dir / "held";
  Child holder(Lock_Child_Command("hold", guarded, held), Child::Environment{});
  ASSERT_TRUE(wait_for_file(held, holder));

  EXPECT_FALSE(Try_Lock_File(locks, guarded).has_value());
  std::atomic<bool> released{false};
  std::atomic<bool> got_it_before_release{false};
  Lock_Wait_Info info;
  std::thread waiter([&] {
    File_Lock lock = Lock_File(locks, guarded, &info);
    got_it_before_release = !released.load();
  });
  // The waiter waits for the holder however long it keeps the lock: longer than another
  // program's lock file is respected.
  std::this_thread::sleep_for(std::chrono::milliseconds(Stale_Lock_Ms + 500));
  released = true;
  Replace_File(held + ".go", "");
  waiter.join();
  EXPECT_EQ(holder.Wait(30s), 0);
  EXPECT_FALSE(got_it_before_release.load());
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Created);
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAX"));
}

TEST(Windows_Locks, A_Dead_Holders_Lock_Is_Taken_Over_At_Once) {
  Temp_Dir dir("murk-lock");
  const Lock_Context locks;
  const std::string guarded = dir / "PLAYER.DAT";
  Child holder(Lock_Child_Command("die", guarded, dir / "held"), Child::Environment{});
  ASSERT_EQ(holder.Wait(30s), 7);
  ASSERT_TRUE(File_Exists(dir / "PLAYER.DAX"));  // left behind, as a crash leaves it

  Lock_Wait_Info info;
  File_Lock lock = Lock_File(locks, guarded, &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Dead_Holder);
  lock.Unlock();
  EXPECT_FALSE(File_Exists(dir / "PLAYER.DAX"));
}

// A lock file of ours left behind names a process that runs: when that process started after the
// file was written it is an unrelated one given a dead node's id, and the file is taken over at
// once; when it ran already, it is a live process of ours, whose lock file is respected.
TEST(Windows_Locks, A_Live_Process_Of_Ours_Is_Told_From_One_Given_A_Dead_Ones_Id) {
  Temp_Dir dir("murk-lock");
  const std::string held = dir / "held";
  Child running(Lock_Child_Command("hold", dir / "OTHER.DAT", held), Child::Environment{});
  ASSERT_TRUE(wait_for_file(held, running));
  for (const bool written_before_it_started : {true, false}) {
    SCOPED_TRACE(written_before_it_started ? "an unrelated process" : "a live process of ours");
    const std::string lock_file = dir / "PLAYER.DAX";
    Replace_File(lock_file, "murkhol3 " + std::to_string(running.Id()) + "\r\n");
    if (written_before_it_started) {
      HANDLE file = ::CreateFileA(lock_file.c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      FILETIME now;
      ::GetSystemTimeAsFileTime(&now);
      ULARGE_INTEGER an_hour_ago{{now.dwLowDateTime, now.dwHighDateTime}};
      an_hour_ago.QuadPart -= 3600ULL * 10000000ULL;
      const FILETIME then{an_hour_ago.LowPart, an_hour_ago.HighPart};
      EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &then));
      ::CloseHandle(file);
    }
    Lock_Context locks;
    locks.stale_ms = 50;
    locks.report = [](std::string_view) {};
    Lock_Wait_Info info;
    File_Lock lock = Lock_File(locks, dir / "PLAYER.DAT", &info);
    EXPECT_EQ(info.how, written_before_it_started ? Lock_Wait_Info::Taken::Dead_Holder
                                                  : Lock_Wait_Info::Taken::Stale_Foreign);
  }
  Replace_File(held + ".go", "");
  EXPECT_EQ(running.Wait(std::chrono::seconds(30)), 0);
}

TEST(Windows_Locks, Another_Programs_Lock_File_Is_Broken_When_Stale) {
  Temp_Dir dir("murk-lock");
  const Lock_Context locks;
  Create_If_Missing(dir / "GARDEN.TXX");
  Lock_Wait_Info info;
  File_Lock lock = Lock_File(locks, dir / "GARDEN.TXT", &info);
  EXPECT_EQ(info.how, Lock_Wait_Info::Taken::Stale_Foreign);
  EXPECT_EQ(Read_File(dir / "GARDEN.TXX"),
            "murkhol3 " + std::to_string(::GetCurrentProcessId()) + "\r\n");
  lock.Unlock();
  EXPECT_FALSE(File_Exists(dir / "GARDEN.TXX"));
}

TEST(Windows_Locks, Another_Programs_Lock_File_Is_Respected_Until_Cleaned_Up) {
  Temp_Dir dir("murk-lock");
  const Lock_Context locks;
  const std::string guarded = dir / "LOGNOW.TXT";
  // Another program's lock: an empty file of the name, which it only tests for.
  Create_If_Missing(dir / "LOGNOW.TXX");
  EXPECT_FALSE(Try_Lock_File(locks, guarded).has_value());
  EXPECT_TRUE(File_Exists(dir / "LOGNOW.TXX"));

  // The clean-up of crash leftovers removes it, since no process of ours holds it.
  Unlock_File(locks, guarded);
  EXPECT_FALSE(File_Exists(dir / "LOGNOW.TXX"));
  EXPECT_TRUE(Try_Lock_File(locks, guarded).has_value());
}

}  // namespace
}  // namespace murk::test
