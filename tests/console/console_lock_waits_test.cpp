/*
 * Checks how a wait for a lock held by another process shows on the console and how it ends. A
 * forked child takes the lock, and two cue pipes order the processes: the parent waits for the
 * child's cue before it tries the lock itself. One test frees the lock from inside the busy
 * callback; the other keeps it held, so that only SIGTERM can end the wait.
 */
#include "console/console_lock_waits.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "support/cue_pipe.hpp"
#include "support/test_console.hpp"
#include "support/visit_fixture.hpp"
#include "text/coded_text.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Temp_Dir;
using test::Test_Console;

// Another process of ours holds `guarded` until it is told to let go.
class Holder {
 public:
  // The pipes are members, so they exist before the fork and both processes share them.
  explicit Holder(const std::string& guarded) {
    pid_ = ::fork();
    if (pid_ == 0) {
      int code = 0;
      try {
        File_Lock lock = Lock_File(Lock_Context{}, guarded);
        holding_.Tell();
        let_go_.Await();
      } catch (...) {
        code = 2;
      }
      ::_exit(code);
    }
    holding_.Await();
  }
  ~Holder() {
    // Let_Go may never have been called; without this cue the waitpid below could block for good.
    let_go_.Tell();
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t Pid() const { return pid_; }
  void Let_Go() { let_go_.Tell(); }

 private:
  pid_t pid_ = -1;
  test::Cue_Pipe holding_;
  test::Cue_Pipe let_go_;
};

// A clock that moves on a long way at every look, so the wait counts as long at once.
void hurry(Lock_Context& locks) {
  // Shared, so that copies of the callback advance one count: the first look adds Busy_Notice_Ms
  // to 1000.
  auto now = std::make_shared<std::int64_t>(1000);
  locks.now = [now] { return *now += Busy_Notice_Ms; };
}

TEST(Console_Lock_Waits, A_Long_Wait_Is_Told_On_The_Bottom_Row_Until_It_Ends) {
  Temp_Dir dir;
  const std::string guarded = dir / "MURKPLAY.DAT";
  Holder holder(guarded);
  Test_Console console;
  console.Go_To(1, 24);
  Door_Print(console, "the editor's last row");
  Signal_Watch signals;
  Lock_Context locks;
  Watch_Console_Lock_Waits(locks, console, signals);
  hurry(locks);
  std::string shown;
  // Copied before the replacement below, which would otherwise call itself.
  const auto tell = locks.busy;
  locks.busy = [&](const Lock_Busy& busy) {
    tell(busy);
    // Read before the holder lets go, while the wait still lasts.
    shown = console.Row_Text(24);
    holder.Let_Go();
  };
  testing::internal::CaptureStderr();
  { File_Lock lock = Lock_File(locks, guarded); }
  // The standard error is the screen: nothing is written there.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(shown.find("Waiting for process " + std::to_string(holder.Pid()) +
                       " to let go of MURKPLAY.DAX ..."),
            std::string::npos)
      << shown;
  EXPECT_EQ(console.Row_Text(24).rfind("the editor's last row", 0), 0u) << console.Row_Text(24);
}

TEST(Console_Lock_Waits, A_Request_To_End_Ends_The_Wait) {
  Temp_Dir dir;
  const std::string guarded = dir / "MURKPLAY.DAT";
  Holder holder(guarded);
  Test_Console console;
  // Must exist before the raise: SIGTERM's default action would end the test process.
  Signal_Watch signals;
  Lock_Context locks;
  Watch_Console_Lock_Waits(locks, console, signals);
  ::raise(SIGTERM);
  try {
    File_Lock lock = Lock_File(locks, guarded);
    ADD_FAILURE() << "the lock was taken while its holder held it";
  } catch (const Program_End& end) {
    EXPECT_EQ(end.code, Console_Screen::Interrupted_Exit_Code);
  }
}

}  // namespace
}  // namespace murk
