// The real program on a telnet socket handed down by the host (its number on line 11 of the drop
// file): it offers its options, never takes the caller's negotiation for keys, doubles 0xFF on the
// way out, and a hang-up ends it through its exit steps with the files written back.
#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

TEST(Telnet_Socket, Negotiation_Ignored_Ff_Doubled_And_Hang_Up_Ends_Through_The_Exit_Steps) {
  // A name with the byte 0xFF in it: the one byte telnet must send twice.
  E2e_Game game({.players = "[player]\nName = Ty\xFFr\nReal_Name = Tyr Tester\n"});
  // A drop file in lower case where LORD would write capitals: the module's copy is in capitals.
  game.edit_info = [](std::string& info) { info.replace(info.find("FAIRY NO"), 8, "fairy yes"); };
  E2e_Driver door(E2e_Driver::Mode::Socket);
  game.Run(door, game.Entry_Command(), 0, "2026-03-10T21:00:00");

  ASSERT_EQ(Answer_More_Until(door, {"Enter_IGM"}), 0);
  EXPECT_TRUE(door.Negotiated(telnet::Will, telnet::Echo));
  EXPECT_TRUE(door.Negotiated(telnet::Will, telnet::Sga));
  EXPECT_TRUE(door.Negotiated(telnet::Will, telnet::Binary));
  ASSERT_TRUE(door.Wait_For("What is your choice, Ty"));
  EXPECT_NE(door.Received().find("Ty\xFF\xFFr"), std::string::npos);

  // The client's answers and a window size whose bytes spell R (run away) if taken as keys.
  using namespace telnet;
  ASSERT_TRUE(door.Send_Raw(std::string{Iac,  Do,   Echo, Iac,  Do, Sga, Iac, Will, Naws, Iac,  Sb,
                                        Naws, '\0', 'R',  '\0', 25, Iac, Se,  Iac,  Will, Ttype}));
  door.Read_For(std::chrono::milliseconds(200));
  EXPECT_FALSE(door.Screen().Contains("Fear Overwhelms Your Soul!"));
  door.Type("A");
  ASSERT_EQ(Answer_More_Until(door, {"Lair Menu: (? for menu."}), 0);
  ASSERT_TRUE(door.Wait_For("What is your choice, Ty"));

  door.Hang_Up();
  EXPECT_EQ(door.Wait_Exit(std::chrono::seconds(10)), 0);

  // The exit steps ran: the drop file was written back and the LORD record stored.
  const std::vector<std::string> lines = Split_Lines(Read_File(game.lord_dir + "INFO.1"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY YES");
  EXPECT_EQ(game.Lord().On_Now(), 1);
  ASSERT_EQ(game.Records().size(), 1u);
  EXPECT_EQ(game.Records()[0].Visits_Today(), 1);
}

// A host that hands the socket down at a number it documents, behind a LORD that writes its own
// baud rate on line 11: the 3RDPARTY.DAT line names the socket with /H.
TEST(Telnet_Socket, A_Socket_Named_By_H_Is_Used_While_Line_11_Keeps_Lords_Baud_Rate) {
  E2e_Game game;
  game.edit_info = [](std::string& info) {
    std::vector<std::string> lines = Split_Lines(info);
    lines.at(10) = "38400";
    info = Join_Lines(lines);
  };
  E2e_Driver door(E2e_Driver::Mode::Socket);
  game.Run(door, game.Entry_Command() + " /H" + std::to_string(door.Socket_Handle()), 0,
           "2026-03-10T21:00:00");

  ASSERT_EQ(Answer_More_Until(door, {"Enter_IGM"}), 0);
  EXPECT_TRUE(door.Negotiated(telnet::Will, telnet::Echo));
  EXPECT_EQ(door.Local_Output().find("Enter_IGM"), std::string::npos) << "nothing on stdout";
  door.Hang_Up();
  EXPECT_EQ(door.Wait_Exit(std::chrono::seconds(10)), 0);
  const std::vector<std::string> lines = Split_Lines(Read_File(game.lord_dir + "INFO.1"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[10], "38400");
}

// A host that hands the caller down but writes another number on line 11 than the socket's:
// the visit runs on standard input and output, where the caller is not, and the sysop's log says
// why.
TEST(Telnet_Socket, A_Line_11_That_Is_No_Socket_Is_Told_To_The_Sysop) {
  E2e_Game game;
  game.edit_info = [](std::string& info) {
    std::vector<std::string> lines = Split_Lines(info);
    lines.at(10) = "99999";
    info = Join_Lines(lines);
  };
  E2e_Driver door(E2e_Driver::Mode::Socket);
  game.Run(door, game.Entry_Command(), 0, "2026-03-10T21:00:00");
  door.Read_For(std::chrono::milliseconds(500));
  door.Hang_Up();
  door.Wait_Exit(std::chrono::seconds(10));
  const std::string log = Read_File_If_Present(game.module_dir + "MURKHOL3.LOG").value_or("");
  EXPECT_NE(log.find("INFO.1 line 11 holds 99999, which is not a socket this program can use "
                     "(com port 1, line 10 38400)"),
            std::string::npos)
      << log;
  EXPECT_EQ(door.Received().find("Murkhollow"), std::string::npos) << "the caller saw nothing";
}

}  // namespace
}  // namespace murk::test
