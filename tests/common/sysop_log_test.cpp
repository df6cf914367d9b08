/*
 * Checks where the sysop's messages end up: in MURKHOL3.LOG, on standard error, or on both. Each
 * case points a Sysop_Log at a temporary directory with a fixed clock, so stamps can be compared
 * exactly, and most catch standard error in a file meanwhile. Open supplies the directory, the
 * locks and the clock; before it, or with logging turned off, no file is written. The later cases
 * cover the size limit, a directory that is not there and a lock held elsewhere.
 */
#include "common/sysop_log.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/files.hpp"
#include "platform/lock_primitives.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Temp_Dir;

// Standard error, caught in a file for as long as the object lives.
class Caught_Standard_Error {
 public:
  // Descriptor 2 is duplicated before it is pointed at the file, or there would be no way back to
  // the real standard error. Working on the descriptor catches output however it is written.
  explicit Caught_Standard_Error(const std::string& path) : path_(path), saved_(::dup(2)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~Caught_Standard_Error() { restore(); }
  // A copy would hold the same saved descriptor, and both objects would restore and close it.
  Caught_Standard_Error(const Caught_Standard_Error&) = delete;
  Caught_Standard_Error& operator=(const Caught_Standard_Error&) = delete;
  // Ends the catching before it reads the file, so it belongs after the last line that is to be
  // caught.
  std::string Text() {
    restore();
    return Read_File(path_);
  }

 private:
  void restore() {
    // restore runs a second time from the destructor once Text has been called. The -1 set below
    // makes that call do nothing instead of using a closed descriptor.
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_;
};

// Appears in the log as 2027-01-02 12:05:09; the 6 is not part of the stamp.
const Date_Time Noon{2027, 1, 2, 6, 12, 5, 9};

TEST(Sysop_Log, Stamped_Whole_Lines_In_The_Module_Directory_And_Problems_On_Standard_Error) {
  Temp_Dir dir;
  Lock_Context locks;
  Fixed_Clock clock(Noon);
  Sysop_Log log;
  Caught_Standard_Error caught(dir / "stderr");
  log.Open(dir.Path(), locks, clock);
  // The escape byte must reach the log as ^[, so that showing the log on a terminal does not carry
  // out the sequence. In the note below CR and LF become ^M^J for a similar reason: one message
  // stays one line.
  log.Set_Who("node 3, Bob\x1b[2J");
  log.Line("Run-time error 5 (file access denied) opening PLAYER.DAT");
  log.Note("visit ended,\r\nexit code 0");

  const std::string pid = std::to_string(Own_Process_Id());
  EXPECT_EQ(Read_File(dir / "MURKHOL3.LOG"),
            "2027-01-02 12:05:09 murkhol3[" + pid +
                "] node 3, Bob^[[2J: Run-time error 5 (file access denied) opening PLAYER.DAT\r\n"
                "2027-01-02 12:05:09 murkhol3[" +
                pid + "] node 3, Bob^[[2J: visit ended,^M^Jexit code 0\r\n");
  // A note is for the log alone.
  EXPECT_EQ(caught.Text(), "murkhol3: Run-time error 5 (file access denied) opening PLAYER.DAT\n");
}

TEST(Sysop_Log, Where_Standard_Error_Is_The_Callers_Screen_Lines_Go_To_The_Log_Alone) {
  Temp_Dir dir;
  Lock_Context locks;
  Fixed_Clock clock(Noon);
  Sysop_Log log;
  Caught_Standard_Error caught(dir / "stderr");
  log.Set_Standard_Error(false);
  log.Open(dir.Path(), locks, clock);
  log.Line("waited 5 s for MURKPLAY.DAX");
  EXPECT_NE(Read_File(dir / "MURKHOL3.LOG").find("waited 5 s"), std::string::npos);
  EXPECT_EQ(caught.Text(), "");
}

TEST(Sysop_Log, Turned_Off_Or_Not_Open_It_Writes_No_File) {
  Temp_Dir dir;
  Lock_Context locks;
  Fixed_Clock clock(Noon);
  Caught_Standard_Error caught(dir / "stderr");
  Sysop_Log not_open;
  not_open.Line("one");
  // A note is meant for the log alone, so without an open log it is dropped; "two" is missing from
  // the text expected below, while both calls of Line still reach standard error.
  not_open.Note("two");
  Sysop_Log off;
  off.Open(dir.Path(), locks, clock, false);
  off.Line("three");
  EXPECT_FALSE(File_Exists(dir / "MURKHOL3.LOG"));
  EXPECT_EQ(caught.Text(), "murkhol3: one\nmurkhol3: three\n");
}

TEST(Sysop_Log, At_Its_Limit_The_Log_Becomes_The_Old_One_And_Starts_Anew) {
  Temp_Dir dir;
  Lock_Context locks;
  Fixed_Clock clock(Noon);
  Sysop_Log log;
  log.Open(dir.Path(), locks, clock);
  // Leaves room for ten bytes. The stamp alone is longer than that, so the next entry cannot fit.
  const std::string full(Log_Limit_Bytes - 10, 'x');
  Replace_File(dir / "MURKHOL3.LOG", full);
  // Put there after Open, like the full log, so the size has to be looked at when a line is
  // written. One old generation is kept: this one must give way to the full log.
  Replace_File(dir / "MURKHOL3.OLD", "the generation before");
  log.Note("a line that does not fit");
  EXPECT_EQ(Read_File(dir / "MURKHOL3.OLD"), full);
  const std::string fresh = Read_File(dir / "MURKHOL3.LOG");
  EXPECT_NE(fresh.find("a line that does not fit\r\n"), std::string::npos);
  EXPECT_EQ(fresh.find('x'), std::string::npos);
  EXPECT_LT(fresh.size(), 100u);
}

TEST(Sysop_Log, A_Log_That_Cannot_Be_Written_Is_Said_Once_And_Its_Lines_Go_To_Standard_Error) {
  Temp_Dir dir;
  Lock_Context locks;
  Fixed_Clock clock(Noon);
  Sysop_Log log;
  Caught_Standard_Error caught(dir / "stderr");
  // The directory does not exist, so the log cannot be created in it.
  log.Open(dir / "missing/", locks, clock);
  // Normally a note never reaches standard error. Here it must, because it would be lost
  // otherwise.
  log.Note("visit began");
  log.Line("something went wrong");
  const std::string text = caught.Text();
  EXPECT_NE(text.find("murkhol3: visit began\n"), std::string::npos) << text;
  EXPECT_NE(text.find("murkhol3: something went wrong\n"), std::string::npos) << text;
  const auto first = text.find("MURKHOL3.LOG could not be written");
  // Has to hold before the next search, which starts one character past the first hit to look for
  // a second complaint.
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("MURKHOL3.LOG could not be written", first + 1), std::string::npos) << text;
}

TEST(Sysop_Log, A_Lock_Another_Process_Keeps_Holds_A_Line_Up_For_A_Bounded_Time_Only) {
  Temp_Dir dir;
  Lock_Context holder_locks;
  // Taken through a Lock_Context of its own, so to the log the lock belongs to somebody else.
  std::optional<File_Lock> held = Lock_File(holder_locks, dir / "MURKHOL3.LOG");
  Lock_Context locks;
  // Time runs 50 ms ahead at every look.
  auto now = std::make_shared<std::int64_t>(0);
  // At 50 ms a look, the 2000 ms named in the message have passed after about 40 looks. The
  // counter is shared, so the test can read how much time the log has used up.
  locks.now = [now] { return *now += 50; };
  Fixed_Clock clock(Noon);
  Sysop_Log log;
  Caught_Standard_Error caught(dir / "stderr");
  log.Open(dir.Path(), locks, clock);
  log.Line("told while the log is locked");
  const std::int64_t first_wait = *now;
  log.Line("told next");
  const std::int64_t second_wait = *now - first_wait;
  held.reset();
  log.Line("told once it is free");
  const std::string text = caught.Text();
  EXPECT_NE(text.find("murkhol3: told while the log is locked\n"), std::string::npos) << text;
  EXPECT_NE(text.find("its lock stayed taken for 2000 ms"), std::string::npos) << text;
  // The next line waits a moment only, and the log takes lines again once the lock is free.
  EXPECT_GE(first_wait, Log_Lock_Wait_Ms);
  // Once a full wait has failed, the next line must not wait as long again; otherwise a lock that
  // stays taken would delay the visit by the full time at every line.
  EXPECT_LT(second_wait, Log_Lock_Wait_Ms / 2);
  EXPECT_NE(text.find("murkhol3: told next\n"), std::string::npos) << text;
  const std::string logged = Read_File(dir / "MURKHOL3.LOG");
  // The line told during the wait went to standard error and is not added to the log afterwards.
  EXPECT_EQ(logged.find("told while"), std::string::npos) << logged;
  EXPECT_NE(logged.find(": told once it is free\r\n"), std::string::npos) << logged;
}

}  // namespace
}  // namespace murk
