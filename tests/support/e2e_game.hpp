#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/igm_config.hpp"
#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "standin/lord_dir.hpp"
#include "support/e2e_driver.hpp"
#include "support/read_back.hpp"
#include "support/visit_fixture.hpp"

// A LORD directory made by the stand-in with the real module installed beside it, and the ways a
// test plays it from outside as a caller would.
namespace murk::test {

struct E2e_Game_Setup {
  std::string players =
      "[player]\nName = Tess\nReal_Name = Tess Tester\nGold = 5000\nCharm = 100\n";
  // Directory names under the temporary root; capitals on purpose, the module must keep them.
  std::string lord_dir_name = "Lord";
  std::string module_dir_name = "MurkLair";
  std::function<void(Igm_Config&)> adjust_config;
  // False: the module's files are in place but it is not set up yet (no MURKHOL3.DAT, no entry in
  // 3RDPARTY.DAT), for INSTALL to do.
  bool installed = true;
  // What the module directory's murkhol3 links to, and whether the title screen is put beside it
  // (an installed module falls back to the one it was installed with).
  std::string module_program = std::string(MURK_BIN_DIR) + "/murkhol3";
  bool title_screen = true;
};

class E2e_Game {
 public:
  explicit E2e_Game(const E2e_Game_Setup& setup = {});

  // What LORD does for a player on a node before it runs a command line: the drop file, then the
  // command with the node for its *, split on blanks, on the driver's connection.
  void Run(E2e_Driver& driver, const std::string& command, int player, const char* date,
           const char* seed = "1", int node = 1);
  // Changes the drop file's text after Run writes it and before the program starts.
  std::function<void(std::string&)> edit_info;
  // The program's MURK_DELAY_SCALE: waits are instant unless a test needs them to happen.
  std::string delay_scale = "0";
  // Passed on to the program's Launch.
  std::function<void(pid_t)> before_exec;
  const sock_fprog* seccomp_filter = nullptr;
  std::vector<std::pair<std::string, std::string>> environment;  // added to Run's own
  // The user the program runs as, as a node's; this process's own when null.
  const Board_User* user = nullptr;
  // The module's entry from 3RDPARTY.DAT.
  std::string Entry_Command() const;

  Lord_Player Lord(int player = 0) const;
  std::vector<Player_Record> Records() const;

  Temp_Dir root{"murk-e2e"};
  const std::string lord_dir;
  const std::string module_dir;
  std::string program;
};

// A visit as LORD runs the module's entry in 3RDPARTY.DAT for player 0 on node 1: into the Lair
// (past the stranger) and out again by L. Fails the test when the visit does not get there or
// does not end with exit code 0.
void Play_Through_The_Entry(E2e_Game& game, const char* date);

// Answers every MORE prompt until one of `texts` is on the screen; returns its index, or -1 (and
// fails the test) when the program ends first or nothing comes for a long while. A prompt is
// answered once: the next answer waits until the program has sent something after the key.
int Answer_More_Until(E2e_Driver& driver, std::initializer_list<std::string_view> texts,
                      std::chrono::seconds patience = std::chrono::seconds(30));
// Answers MORE prompts until the program ends; its exit code.
std::optional<int> Answer_More_Until_Exit(E2e_Driver& driver,
                                          std::chrono::seconds patience = std::chrono::seconds(30));

}  // namespace murk::test
