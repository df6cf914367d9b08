// The converter and a node that holds the database's lock, in two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <sstream>

#include "common/lock_file.hpp"
#include "convert/database_converter.hpp"
#include "platform/files.hpp"
#include "platform/signals.hpp"
#include "support/old_database.hpp"
#include "support/script_transport.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

// A node holds MURKPLAY.DAT when the converter comes to replace it; the signal that ends a program
// ends that wait too, and nothing is written.
TEST(Convert_Database, A_Request_To_End_Ends_The_Wait_For_The_Lock) {
  Temp_Dir dir{"murk-convert"};
  Replace_File(dir / "MK27PLAY.DAT", Old_Database_Bytes(Old_Records(1)));
  Replace_File(dir / "MURKPLAY.DAT", "previous");
  int holding[2];
  int let_go[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(let_go), 0);
  const pid_t converter = ::getpid();
  const pid_t node = ::fork();
  if (node == 0) {
    File_Lock lock = Lock_File(Lock_Context{}, dir / "MURKPLAY.DAT");
    (void)!::write(holding[1], "x", 1);
    // No seam tells when the converter has begun to wait; it needs well under a millisecond to
    // get there, and a signal that came sooner ends the conversion all the same.
    ::usleep(100000);
    ::kill(converter, SIGTERM);
    char c;
    (void)!::read(let_go[0], &c, 1);
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(holding[0], &c, 1), 1);
  {
    Signal_Watch signals;
    Converter_Console console(std::make_unique<Script_Transport>(), {}, &signals);
    std::ostringstream errors;
    EXPECT_EQ(Convert_Database(console, dir.Path(), errors), Exit_Interrupted);
    EXPECT_EQ(errors.str(), "convmurk: interrupted; MURKPLAY.DAT was not changed.\n");
  }
  (void)!::write(let_go[1], "x", 1);
  ::waitpid(node, nullptr, 0);
  for (int fd : {holding[0], holding[1], let_go[0], let_go[1]})
    ::close(fd);
  EXPECT_EQ(Read_File_If_Present(dir / "MURKPLAY.DAT"), "previous");
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.OLD"));
}

}  // namespace
}  // namespace murk::test
