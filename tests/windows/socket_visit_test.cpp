#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/read_back.hpp"
#include "win_driver.hpp"

// A whole visit as a Windows telnet BBS runs it: WINLAUNCH takes the caller's connection, makes
// the socket inheritable, writes its handle into INFO.1 and starts MURKHOL3.EXE from its
// 3RDPARTY.DAT line. Wine cannot carry an inherited socket handle into a child (it is no socket
// there), so the launcher also describes the socket for the child (WSADuplicateSocket, /X); the
// module speaks telnet on it from there on exactly as on a handle it inherited.
namespace murk::test {
namespace {

constexpr const char* Day = "2026-03-10T21:00:00";

int read_port(const std::string& port_file, Child& launcher) {
  for (int tries = 0; tries < 1500; ++tries) {
    if (auto text = Read_File_If_Present(port_file); text && text->find('\n') != std::string::npos)
      return std::stoi(*text);
    if (launcher.Wait(std::chrono::milliseconds(20))) break;
  }
  return -1;
}

std::vector<std::string> left_over_locks(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.back() == 'X' || name.ends_with("$$$") || name.find(".~") != std::string::npos)
      found.push_back(name);
  }
  return found;
}

TEST(Socket_Visit, A_Wish_And_A_Deposit_On_The_Socket_The_Launcher_Hands_Down) {
  Windows_Game game(
      "[player]\nName = Tess\nReal_Name = Tess Tester\nLevel = 3\n"
      "Gold = 5000\nBank = 20000\n");
  const std::string port_file = game.root / "PORT";
  Child launcher(Built_Programs_Dir() + "WINLAUNCH.EXE " + game.lord_dir +
                     " --node 1 --player 0 --port-file " + port_file + " --describe",
                 {{"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "1"}, {"MURK_DATE", Day}});
  const int port = read_port(port_file, launcher);
  ASSERT_GT(port, 0);
  Caller caller(port);
  const std::string choice = "What is your choice, Tess?: ";

  if (caller.More_Until({"Enter_IGM:", "Lair Menu: (? for menu."}) == 0) {
    ASSERT_TRUE(caller.Wait_For(choice));
    caller.Type("A");
    ASSERT_EQ(caller.More_Until({"Lair Menu: (? for menu."}), 0);
  }
  ASSERT_TRUE(caller.Wait_For(choice));

  caller.Type("W");
  ASSERT_TRUE(caller.Wait_For("Wishing Well: ([Options: ABCDEFGHIJKLMNOPQRS0]"));
  ASSERT_TRUE(caller.Wait_For(choice));
  caller.Type("G");
  ASSERT_TRUE(caller.Wait_For("You are granted "));
  ASSERT_EQ(caller.More_Until({"Lair Menu: (? for menu."}), 0);
  ASSERT_TRUE(caller.Wait_For(choice));

  caller.Type("U");
  ASSERT_TRUE(caller.Wait_For("Your Bank account now holds"));
  ASSERT_EQ(caller.More_Until({"ATM Service:  ([Options: WDRQ]"}), 0);
  ASSERT_TRUE(caller.Wait_For(choice));
  caller.Type("D");
  ASSERT_TRUE(caller.Wait_For("Deposit how much Gold? "));
  caller.Type("3000\r\n");
  ASSERT_TRUE(caller.Wait_For("You DEPOSITED"));
  const std::size_t deposited_at = caller.Text().size();
  ASSERT_EQ(caller.More_Until({"ATM Service:  ([Options: WDRQ]"}), 0);
  ASSERT_TRUE(caller.Wait_For(choice));
  const std::string balances = caller.Text().substr(deposited_at);
  EXPECT_NE(balances.find("Gold in Hand:   3,500 coins."), std::string::npos) << balances;
  EXPECT_NE(balances.find("Gold in Bank:   22,800 coins."), std::string::npos) << balances;
  caller.Type("Q");
  ASSERT_EQ(caller.More_Until({"Lair Menu: (? for menu."}), 0);
  ASSERT_TRUE(caller.Wait_For(choice));

  caller.Type("L");
  while (caller.More_Until(
             {"Enter your choice here:", "Thanks for using my Murkhollow LORD IGM."}) == 0)
    caller.Type("N");
  // The launcher hangs up once the module has ended, and reports the module's exit code.
  EXPECT_TRUE(caller.Wait_Closed());
  EXPECT_EQ(launcher.Wait(std::chrono::seconds(30)), 0);

  // The telnet layer offered what a door offers, and the title screen's CP437 bytes came through.
  const std::string& bytes = caller.Received();
  EXPECT_EQ(bytes.substr(0, 9), std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00", 9));
  EXPECT_NE(bytes.find(Read_File(game.module_dir + "MURKHOL3.ANS")), std::string::npos);

  // 5,000 + 1,500 wished - 3,000 deposited in hand; 20,000 - the 1% fee + 3,000 in the bank.
  const Lord_Player lord = standin::Read_Player(game.lord_dir, 0);
  EXPECT_EQ(lord.Gold(), 3500);
  EXPECT_EQ(lord.Bank(), 22800);
  const std::vector<Player_Record> records =
      standin::Read_Module_Records(game.module_dir + "MURKPLAY.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Wishes_Today(), 1);
  EXPECT_EQ(records[0].Gold_Today(), 1500);
  const std::vector<std::string> news = Read_Lines(game.lord_dir + "LOGNOW.TXT");
  ASSERT_GE(news.size(), 4u);
  EXPECT_EQ(news[news.size() - 3],
            "  `0Tess `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!");
  EXPECT_EQ(news[news.size() - 2], "  `0The Genie granted the warrior `$1,500 `%Gold Coins.");

  // LORD gets its drop file back whole, the connection's handle on line 11 as it was.
  const std::vector<std::string> info = Read_Lines(game.lord_dir + "INFO.1");
  ASSERT_EQ(info.size(), 14u);
  EXPECT_GT(std::stol(info[10]), 0);
  EXPECT_EQ(left_over_locks(game.lord_dir), std::vector<std::string>{});
  EXPECT_EQ(left_over_locks(game.module_dir), std::vector<std::string>{});
}

}  // namespace
}  // namespace murk::test
