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
#include "support/cue_pipe.hpp"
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
  Cue_Pipe holding;
  Cue_Pipe let_go;
  const pid_t converter = ::getpid();
  const pid_t node = ::fork();
  if (node == 0) {
    File_Lock lock = Lock_File(Lock_Context{}, dir / "MURKPLAY.DAT");
    holding.Tell();
    // No seam tells when the converter has begun to wait; it needs well under a millisecond to
    // get there, and a signal that came sooner ends the conversion all the same.
    ::usleep(100000);
    ::kill(converter, SIGTERM);
    let_go.Await();
    ::_exit(0);
  }
  holding.Await();
  {
    Signal_Watch signals;
    Converter_Console console(std::make_unique<Script_Transport>(), {}, &signals);
    std::ostringstream errors;
    EXPECT_EQ(Convert_Database(console, dir.Path(), errors), Exit_Interrupted);
    EXPECT_EQ(errors.str(), "convmurk: interrupted; MURKPLAY.DAT was not changed.\n");
  }
  let_go.Tell();
  ::waitpid(node, nullptr, 0);
  EXPECT_EQ(Read_File_If_Present(dir / "MURKPLAY.DAT"), "previous");
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.OLD"));
}

}  // namespace
}  // namespace murk::test
