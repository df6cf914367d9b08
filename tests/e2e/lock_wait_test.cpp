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
#include "common/lord_player.hpp"
#include "common/sysop_log.hpp"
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

constexpr const char* Day = "2026-03-10T21:00:00";

// Gold to deposit, and money in the bank for the bank machine's fee.
E2e_Game_Setup With_A_Bank_Account() {
  E2e_Game_Setup setup;
  setup.players = "[player]\nName = Tess\nReal_Name = Tess Tester\nGold = 5000\nBank = 2000\n";
  return setup;
}

std::string Gate_Of(const E2e_Game& game, const char* lock_name) {
  return game.lord_dir + Gate_Folder + "/" + lock_name;
}

// The host asks the node to end while it waits at its start for PLAYER.DAT, which another
// process keeps: the node waits out its allowance for the end, says so in the log and ends
// through its exit steps (the drop file is written back), and the holder keeps its lock. Before,
// the wait looked past the signal and the node hung until the lock was free.
TEST(Lock_Wait, The_Hosts_Request_To_End_Is_Seen_While_A_Node_Waits) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    E2e_Game game;
    game.environment = {{"MURK_END_LOCK_WAIT_MS", "200"}};
    const Lock_Context locks;
    File_Lock held = Lock_File(locks, game.lord_dir + "PLAYER.DAT");
    const std::string info_before = game.lord_dir + "INFO.1";
    E2e_Driver door(E2e_Driver::Mode::Pty);
    game.Run(door, game.Entry_Command(), 0, Day);
    ASSERT_TRUE(Wait_Until_Someone_Waits_On(Gate_Of(game, "PLAYER.DAX")));
    door.Signal(signal_number);
    EXPECT_EQ(door.Wait_Exit(), 0);
    EXPECT_TRUE(Lock_Held_By_Live_Process(game.lord_dir + "PLAYER.DAX"));
    EXPECT_EQ(Read_File(game.lord_dir + "PLAYER.DAX"),
              "murkhol3 " + std::to_string(::getpid()) + "\r\n");
    EXPECT_TRUE(File_Exists(info_before));
    EXPECT_NE(Read_File(game.module_dir + Log_File_Name)
                  .find("asked to end, gave up waiting for " + game.lord_dir + "PLAYER.DAX"),
              std::string::npos);
  }
}

// Plays on to the bank machine's "Deposit how much Gold?" prompt.
bool To_The_Deposit_Prompt(E2e_Driver& door) {
  std::size_t before_keys = 0;
  for (int prompts = 0; prompts < 50; ++prompts) {
    if (!Wait_For_Prompt(door, before_keys)) return false;
    const std::string rows = Prompt_Rows(door.Screen());
    if (rows.find("Deposit how much") != std::string::npos) return true;
    before_keys = door.Received().size();
    if (At_More(door.Screen())) {
      door.Type(" ");
    } else if (rows.find("Enter_IGM") != std::string::npos) {
      door.Type("A");
    } else if (rows.find("Lair Menu:") != std::string::npos) {
      door.Type("U");
    } else if (rows.find("ATM Service:") != std::string::npos) {
      door.Type("D");
    } else {
      ADD_FAILURE() << "an unexpected prompt:\n" << door.Screen().Dump();
      return false;
    }
  }
  return false;
}

// The drop file with lone line ends, which the write-back at the end turns into CR LF: whether it
// was written back shows.
void Lone_Line_Ends(std::string& info) {
  std::string text;
  for (char c : info)
    if (c != '\r') text += c;
  info = text;
}

// A deposit waits for PLAYER.DAT, which another process keeps for good, when the node is asked to
// end in each of the ways a host or a caller ends it (a signal, both of the host's signals in
// turn, the pseudo-terminal closed, the caller's socket closed): the node still ends, once its
// allowance for the end is spent; the drop file is written back; and the sysop's log names the
// lock it gave up on and what was not stored, with the player. Before, the node waited for the
// lock for good, and the host's kill took the drop file's write-back with it.
TEST(Lock_Wait, A_Node_Asked_To_End_Waits_For_A_Kept_Lock_No_Longer_Than_Its_Allowance) {
  enum class End { Sighup, Sighup_Then_Sigterm, Pty_Closed, Socket_Closed };
  for (End end : {End::Sighup, End::Sighup_Then_Sigterm, End::Pty_Closed, End::Socket_Closed}) {
    SCOPED_TRACE(static_cast<int>(end));
    E2e_Game game(With_A_Bank_Account());
    game.environment = {{"MURK_END_LOCK_WAIT_MS", "300"}};
    game.edit_info = Lone_Line_Ends;
    E2e_Driver door(end == End::Socket_Closed ? E2e_Driver::Mode::Socket : E2e_Driver::Mode::Pty);
    game.Run(door, game.Entry_Command(), 0, Day);
    ASSERT_TRUE(To_The_Deposit_Prompt(door));
    const Lord_Player before = game.Lord(0);

    const Lock_Context locks;
    File_Lock held = Lock_File(locks, game.lord_dir + "PLAYER.DAT");
    door.Type("500\r");
    ASSERT_TRUE(Wait_Until_Someone_Waits_On(Gate_Of(game, "PLAYER.DAX")));
    switch (end) {
      case End::Sighup:
        door.Signal(SIGHUP);
        break;
      case End::Sighup_Then_Sigterm:
        door.Signal(SIGHUP);
        door.Signal(SIGTERM);
        break;
      case End::Pty_Closed:
      case End::Socket_Closed:
        door.Hang_Up();
        break;
    }
    EXPECT_EQ(door.Wait_Exit(), 0);

    EXPECT_EQ(game.Lord(0), before) << "nothing was written past the lock";
    EXPECT_NE(Read_File(game.lord_dir + "INFO.1").find("\r\n"), std::string::npos)
        << "the drop file was not written back";
    const std::string log = Read_File(game.module_dir + Log_File_Name);
    EXPECT_NE(log.find("asked to end, gave up waiting for " + game.lord_dir + "PLAYER.DAX"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("not stored: the visit's last changes to LORD player 0 (Tess) in " +
                       game.lord_dir + "PLAYER.DAT"),
              std::string::npos)
        << log;
    if (end == End::Socket_Closed) {
      EXPECT_NE(door.Local_Output().find("not stored:"), std::string::npos)
          << "standard error, which is not the caller's here, says it too";
    }
  }
}

// The lock comes free once the node has been asked to end: what the caller did last is stored
// after all, and the drop file written back, before the node ends.
TEST(Lock_Wait, A_Store_Waiting_When_The_End_Comes_Is_Made_Once_Its_Lock_Is_Free) {
  E2e_Game game(With_A_Bank_Account());
  game.environment = {{"MURK_END_LOCK_WAIT_MS", "20000"}};
  game.edit_info = Lone_Line_Ends;
  E2e_Driver door(E2e_Driver::Mode::Pty);
  game.Run(door, game.Entry_Command(), 0, Day);
  ASSERT_TRUE(To_The_Deposit_Prompt(door));
  const Lord_Player before = game.Lord(0);
  {
    const Lock_Context locks;
    File_Lock held = Lock_File(locks, game.lord_dir + "PLAYER.DAT");
    door.Type("500\r");
    ASSERT_TRUE(Wait_Until_Someone_Waits_On(Gate_Of(game, "PLAYER.DAX")));
    door.Signal(SIGHUP);
  }
  EXPECT_EQ(door.Wait_Exit(), 0);
  const Lord_Player after = game.Lord(0);
  EXPECT_EQ(after.Gold(), before.Gold() - 500);
  EXPECT_EQ(after.Bank(), before.Bank() + 500);
  EXPECT_NE(Read_File(game.lord_dir + "INFO.1").find("\r\n"), std::string::npos);
  EXPECT_EQ(Read_File(game.module_dir + Log_File_Name).find("not stored"), std::string::npos);
}

// CONFIG's scripted form waits for MURKHOL3.DAT, which another process keeps, to read the
// settings its answers start from: the host's request to end ends it as it ends every command
// (exit 1), and nothing is changed. Before, it looked past the signal and saved once the lock came
// free.
TEST(Lock_Wait, Config_Asked_To_End_While_It_Waits_To_Read_Its_Settings_Ends_At_Once) {
  E2e_Game game;
  const std::string config = game.module_dir + "MURKHOL3.DAT";
  const std::string before = Read_File(config);
  const Lock_Context locks;
  File_Lock held = Lock_File(locks, config);
  E2e_Driver door(E2e_Driver::Mode::Pty);
  door.Start(Launch{game.program, {"CONFIG", "--bbs", "New Harbor", "--yes"}, {}, game.module_dir});
  ASSERT_TRUE(Wait_Until_Someone_Waits_On(game.module_dir + Gate_Folder + "/MURKHOL3.DAX"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.Wait_Exit(), 1);
  held.Unlock();
  EXPECT_EQ(Read_File(config), before);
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
  // The sysop reads in the log what was taken over and what was removed (the database's lock
  // name at the start's clean-up).
  const std::string log = Read_File(game.module_dir + Log_File_Name);
  EXPECT_NE(log.find(": took over " + game.lord_dir +
                     "PLAYER.DAX, another program's lock file, "
                     "after "),
            std::string::npos)
      << log;
  for (const std::string& odd :
       {game.module_dir + "MURKPLAY.DAX", game.module_dir + "MURKHOL3.DAX"})
    EXPECT_NE(log.find(": removed " + odd + ", "), std::string::npos) << log;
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
