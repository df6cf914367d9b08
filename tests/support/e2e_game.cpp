/*
 * Lays out a LORD directory and a module directory under one temporary root, launches command
 * lines against them through a driver, and reads the resulting files back. The constructor
 * prepares the files, and Run writes the node's drop file, lets the test edit it and starts the
 * program last. The two Answer_More functions then poll the driver's screen and press a key at
 * prompts, so that a test can wait for a text or for the exit.
 */
#include "support/e2e_game.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.hpp"
#include "standin/player_setup.hpp"

namespace murk::test {

using Steady = std::chrono::steady_clock;

// The temporary root is declared ahead of both directory strings, so it exists when their
// initialisers use it. Both strings end in a slash, and file names are appended to them directly.
E2e_Game::E2e_Game(const E2e_Game_Setup& setup)
    : lord_dir(root / (setup.lord_dir_name + "/")),
      module_dir(root / (setup.module_dir_name + "/")) {
  program = module_dir + "murkhol3";
  std::filesystem::create_directories(module_dir);
  std::filesystem::create_symlink(setup.module_program, program);
  if (setup.title_screen)
    std::filesystem::copy_file(std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS",
                               module_dir + "MURKHOL3.ANS");
  standin::Create_Lord_Dir(lord_dir, standin::Parse_Lord_Setup(setup.players, "players"),
                           {setup.installed ? program : std::string()});
  if (!setup.installed) return;
  Igm_Config config = standin::Default_Module_Config(module_dir, lord_dir);
  // Runs before the write below, so the file on disk carries the test's changes.
  if (setup.adjust_config) setup.adjust_config(config);
  standin::Write_Module_Config(module_dir, config);
}

void E2e_Game::Run(E2e_Driver& driver, const std::string& command, int player, const char* date,
                   const char* seed, int node) {
  standin::Info_Options info;
  info.connection = standin::Connection::Pty;
  // A handle of 0 or more switches the drop file to a socket connection; a negative one leaves it
  // at Pty.
  if (driver.Socket_Handle() >= 0) {
    info.connection = standin::Connection::Socket;
    info.socket_fd = driver.Socket_Handle();
  }
  standin::Write_Info(lord_dir, node, player, info);
  // The edit has to come after Write_Info, which produces the text, and before Start, after which
  // the program may read it.
  if (edit_info) {
    const std::string path = lord_dir + "INFO." + std::to_string(node);
    std::string text = Read_File(path);
    edit_info(text);
    Replace_File(path, text);
  }
  std::vector<std::string> argv = standin::Command_Argv(command, node);
  std::vector<std::pair<std::string, std::string>> variables = {
      {"MURK_DELAY_SCALE", delay_scale}, {"MURK_SEED", seed}, {"MURK_DATE", date}, {"LC_ALL", "C"}};
  variables.insert(variables.end(), environment.begin(), environment.end());
  // at(0) throws std::out_of_range if the command splits into no words, where indexing would read
  // past an empty vector.
  driver.Start(Launch{argv.at(0),
                      {argv.begin() + 1, argv.end()},
                      std::move(variables),
                      {},
                      before_exec,
                      seccomp_filter,
                      user});
}

void Play_Through_The_Entry(E2e_Game& game, const char* date) {
  const char* const menu_prompt = "Lair Menu: (? for menu.";
  E2e_Driver caller(E2e_Driver::Mode::Pty);
  game.Run(caller, game.Entry_Command(), 0, date);
  const int seen = Answer_More_Until(caller, {"Enter_IGM", menu_prompt, "Invalid"});
  // A result of -1 has already been reported with the screen, so this just leaves the function.
  // Index 0 still needs the A key to reach the menu, and index 1 is the menu itself.
  ASSERT_GE(seen, 0);
  ASSERT_NE(seen, 2) << caller.Screen().Dump();
  if (seen == 0) {
    caller.Type("A");
    ASSERT_EQ(Answer_More_Until(caller, {menu_prompt}), 0);
  }
  caller.Type("L");
  // An empty optional does not equal 0, so a visit without an exit code fails here too.
  EXPECT_EQ(Answer_More_Until_Exit(caller), 0) << caller.Screen().Dump();
}

std::string E2e_Game::Entry_Command() const {
  std::optional<standin::Third_Party_Entry> entry = standin::Module_Entry(lord_dir);
  return entry ? entry->command : std::string();
}

Lord_Player E2e_Game::Lord(int player) const {
  return standin::Read_Player(lord_dir, player);
}

std::vector<Player_Record> E2e_Game::Records() const {
  return standin::Read_Module_Records(module_dir + "MURKPLAY.DAT");
}

int Answer_More_Until(E2e_Driver& driver, std::initializer_list<std::string_view> texts,
                      std::chrono::seconds patience) {
  const Steady::time_point deadline = Steady::now() + patience;
  std::size_t answered_at = std::string::npos;
  while (Steady::now() < deadline) {
    int index = 0;
    for (std::string_view text : texts) {
      // The texts are tried in the order given, so the earliest listed wins when several are on
      // the screen. They are tried before the exit check, so a text already shown counts even if
      // the program has ended.
      if (driver.Screen().Contains(text)) return index;
      ++index;
    }
    if (driver.Exited()) break;
    // An answered prompt can stay on the screen for a while, so the byte count tells whether it is
    // a new one: if it was answered at 500 bytes, no key is typed again while the count is still
    // 500. The starting value npos matches no real count.
    if (driver.Screen().Contains("<MORE>") && driver.Received().size() != answered_at) {
      answered_at = driver.Received().size();
      driver.Type(" ");
    }
    driver.Read_For(std::chrono::milliseconds(20));
  }
  std::string wanted;
  for (std::string_view text : texts)
    wanted += " \"" + std::string(text) + "\"";
  ADD_FAILURE() << "never saw" << wanted << "; the screen:\n" << driver.Screen().Dump();
  return -1;
}

std::optional<int> Answer_More_Until_Exit(E2e_Driver& driver, std::chrono::seconds patience) {
  const Steady::time_point deadline = Steady::now() + patience;
  std::size_t answered_at = std::string::npos;
  while (!driver.Exited() && Steady::now() < deadline) {
    if (driver.Screen().Contains("<MORE>") && driver.Received().size() != answered_at) {
      answered_at = driver.Received().size();
      driver.Type(" ");
    }
    driver.Read_For(std::chrono::milliseconds(20));
  }
  // Reached after the deadline as well as after the exit.
  return driver.Wait_Exit();
}

}  // namespace murk::test
