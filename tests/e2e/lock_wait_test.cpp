// A node that waits for a lock another process keeps, as the host sees it from outside.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "support/board_users.hpp"
#include "support/cue_pipe.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_driver.hpp"
#include "support/e2e_game.hpp"
#include "support/script_run.hpp"

namespace murk::test {
namespace {

// Whether some process waits in the kernel for a lock on the file at `path` (the kernel lists
// waiting requests with "->" in /proc/locks, naming the file by device and inode).
bool Someone_Waits_On(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

bool Wait_Until_Someone_Waits_On(const std::string& path) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Someone_Waits_On(path)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The host hangs up while the node waits for PLAYER.DAT, which another process keeps: the node
// ends at once through its exit steps (the drop file is written back), and the holder keeps its
// lock. Before, the wait looked past the signal and the node hung until the lock was free.
TEST(Lock_Wait, The_Hosts_Request_To_End_Is_Seen_While_A_Node_Waits) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    E2e_Game game;
    const Lock_Context locks;
    File_Lock held = Lock_File(locks, game.lord_dir + "PLAYER.DAT");
    const std::string info_before = game.lord_dir + "INFO.1";
    E2e_Driver door(E2e_Driver::Mode::Pty);
    game.Run(door, game.Entry_Command(), 0, "2026-03-10T21:00:00");
    ASSERT_TRUE(
        Wait_Until_Someone_Waits_On(game.lord_dir + std::string(Gate_Folder) + "/PLAYER.DAX"));
    door.Signal(signal_number);
    EXPECT_EQ(door.Wait_Exit(), 0);
    EXPECT_TRUE(Lock_Held_By_Live_Process(game.lord_dir + "PLAYER.DAX"));
    EXPECT_EQ(Read_File(game.lord_dir + "PLAYER.DAX"),
              "murkhol3 " + std::to_string(::getpid()) + "\r\n");
    EXPECT_TRUE(File_Exists(info_before));
  }
}

// Lock names a hostile hand made into links and a FIFO: the visit goes on as usual, and the files
// the links point to are never written. Before, the hard link's file was truncated and given our
// marker after the wait, and the symbolic link halted every visit at start-up.
TEST(Lock_Wait, Links_And_A_Fifo_At_Lock_Names_Neither_Halt_A_Visit_Nor_Reach_Their_Targets) {
  E2e_Game game;
  const std::string victim = game.root / "victim.txt";
  Replace_File(victim, "precious");
  ASSERT_EQ(::link(victim.c_str(), (game.lord_dir + "PLAYER.DAX").c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), (game.module_dir + "MURKPLAY.DAX").c_str()), 0);
  ASSERT_EQ(::mkfifo((game.module_dir + "MURKHOL3.DAX").c_str(), 0666), 0);
  E2e_Driver door(E2e_Driver::Mode::Pty);
  ::setenv("MURK_STALE_LOCK_MS", "20", 1);  // the hard link is another program's lock file
  game.Run(door, game.Entry_Command(), 0, "2026-03-10T21:00:00");
  ::unsetenv("MURK_STALE_LOCK_MS");
  const Plain_Visit visit = Play_In_And_Out(door);
  EXPECT_TRUE(visit.reached_menu);
  EXPECT_EQ(visit.exit_code, 0);
  EXPECT_EQ(Read_File(victim), "precious");
  for (const std::string& lock : {game.lord_dir + "PLAYER.DAX", game.module_dir + "MURKPLAY.DAX",
                                  game.module_dir + "MURKHOL3.DAX"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock))) << lock;
}

// REMOVE (run as root) leaves LORD's lock folder while a node (run as the board's user) still
// runs, and says so; a file in it that a node which died left, whose process id an unrelated
// program has been given since, does not keep it.
TEST(Lock_Wait, Remove_Says_Why_It_Leaves_The_Lock_Folder_And_Is_Not_Fooled_By_A_Reused_Id) {
  MURK_SKIP_UNLESS_ROOT();
  E2e_Game game;
  Give_To(game.root.Path(), Bbs_User);
  const std::string folder = game.lord_dir + Gate_Folder;
  const pid_t unrelated = ::fork();  // never takes a lock
  if (unrelated == 0) {
    ::pause();
    ::_exit(0);
  }
  auto remove = [&] {
    return Run_Script(game.root.Path(), game.program, {"REMOVE", "--keep-data", "--yes"});
  };
  Cue_Pipe between_locks;
  Cue_Pipe end;
  const pid_t node = ::fork();  // a node between two locks
  if (node == 0) {
    Become(Bbs_User);
    try {
      const Lock_Context locks;
      { File_Lock lock = Lock_File(locks, game.lord_dir + "PLAYER.DAT"); }
      between_locks.Tell();
      end.Await();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  between_locks.Await();
  const Script_Run left = remove();
  end.Tell();
  int status = 0;
  ::waitpid(node, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(left.code, 0) << left.err;
  EXPECT_NE(left.err.find("MURKHOL3 CLEANUP: The lock folder " + folder +
                          " was left in place: a Murkhollow process (" + std::to_string(node) +
                          ") still runs."),
            std::string::npos)
      << left.err;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // What a node with that id left when it died, a minute before the unrelated process got the id.
  const std::string left_over = folder + "/~" + std::to_string(unrelated) + "-1";
  Replace_File(left_over, "murkhol3 " + std::to_string(unrelated) + "\r\n");
  std::filesystem::last_write_time(
      left_over, std::filesystem::last_write_time(left_over) - std::chrono::minutes(1));
  const Script_Run gone = remove();
  ::kill(unrelated, SIGKILL);
  ::waitpid(unrelated, nullptr, 0);
  EXPECT_EQ(gone.code, 0) << gone.err;
  EXPECT_EQ(gone.err.find("lock folder"), std::string::npos) << gone.err;
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace murk::test
