// Callers who try to hold a node or to reach other callers through what they type, and a LORD
// record that another program changes while its player is in the Lair, all against the real
// program: on a pseudo-terminal and on an inherited telnet socket.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/lord_files.hpp"
#include "common/lord_player.hpp"
#include "platform/files.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr const char* Day = "2026-03-10T21:00:00";
constexpr const char* Next_Day = "2026-03-11T21:00:00";

// A short inactivity limit, so a caller who holds the node is seen to lose it soon. The margin is
// generous: it covers the exit steps and a loaded machine, and says nothing about speed.
constexpr const char* Inactivity_Switch = " /S0.1";
constexpr auto Inactivity_Limit = 6s;
constexpr auto Margin = 20s;
// What one node may take at its peak, however long the caller goes on.
constexpr long Memory_Bound_Kb = 16 * 1024;

// Under AddressSanitizer the allocator keeps freed memory in quarantine and the shadow memory
// counts as resident: the bound is for the program as it ships.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

constexpr const char* Players = R"([player]
Name = Tess
Real_Name = Tess Tester
Gold = 5000
Bank = 2000
Charm = 100
[player]
Name = Bob
Real_Name = Bob Other
Gold = 5000
)";

const std::string Menu_Prompt = "What is your choice, ";

void To_Lair_Menu(E2e_Driver& door) {
  ASSERT_EQ(Answer_More_Until(door, {"Enter_IGM"}), 0);
  door.Type("A");
  ASSERT_EQ(Answer_More_Until(door, {"Lair Menu: (? for menu."}), 0);
  ASSERT_TRUE(door.Wait_For(Menu_Prompt));
}

// Counts the Lair menu prompts received since `scan` (moved past them).
int Prompts_Since(const E2e_Driver& door, std::size_t& scan) {
  int count = 0;
  for (std::size_t at = door.Received().find(Menu_Prompt, scan); at != std::string::npos;
       at = door.Received().find(Menu_Prompt, scan)) {
    ++count;
    scan = at + Menu_Prompt.size();
  }
  return count;
}

enum class Hostile { Stops_Reading, Floods_While_Reading, Drips_Protocol };

struct Hostile_Case {
  E2e_Driver::Mode mode;
  Hostile behaviour;
};

std::string Case_Name(const Hostile_Case& c) {
  return std::string(c.mode == E2e_Driver::Mode::Pty ? "Pty_" : "Socket_") +
         (c.behaviour == Hostile::Stops_Reading          ? "Stops_Reading"
          : c.behaviour == Hostile::Floods_While_Reading ? "Floods_While_Reading"
                                                         : "Drips_Protocol");
}

void PrintTo(const Hostile_Case& c, std::ostream* out) {
  *out << Case_Name(c);
}

class Hostile_Caller : public testing::TestWithParam<Hostile_Case> {};

// However the caller behaves, the node is given back within the inactivity limit (plus a margin)
// of the caller's last key, through the exit steps, and its memory stays under a fixed bound.
TEST_P(Hostile_Caller, Loses_The_Node_Within_The_Inactivity_Limit_And_Memory_Stays_Bounded) {
  const Hostile_Case& c = GetParam();
  const bool socket = c.mode == E2e_Driver::Mode::Socket;
  E2e_Game game({.players = Players});
  E2e_Driver door(c.mode);
  game.Run(door, game.Entry_Command() + Inactivity_Switch, 0, Day);
  To_Lair_Menu(door);
  if (HasFatalFailure()) return;

  std::optional<int> code;
  switch (c.behaviour) {
    case Hostile::Stops_Reading: {
      // Far more menus than the connection holds; the caller reads none of them. A terminal's
      // input holds fewer keys than a socket's before the keys themselves would wait.
      ASSERT_TRUE(door.Type(std::string(socket ? 20000 : 3000, '?')));
      code = door.Wait_Exit_Unread(Inactivity_Limit + Margin);
      break;
    }
    case Hostile::Floods_While_Reading: {
      // Keys in blocks, a few hundred ahead of the menus that answer them, every byte read.
      constexpr int Keys = 15000;
      std::size_t scan = door.Received().size();
      int typed = 0, answered = 0;
      const Steady::time_point give_up = Steady::now() + 180s;
      while (answered < Keys && !door.Exited() && Steady::now() < give_up) {
        if (typed < Keys && typed - answered < 400) {
          ASSERT_TRUE(door.Type(std::string(100, '?')));
          typed += 100;
        }
        door.Read_For(2ms);
        answered += Prompts_Since(door, scan);
      }
      ASSERT_EQ(answered, Keys) << "every key is answered while the caller reads";
      code = door.Wait_Exit(Inactivity_Limit + Margin);
      EXPECT_NE(door.Received().find("User KeyBoard Input Time Has Been Exceeded!!!", scan),
                std::string::npos);
      break;
    }
    case Hostile::Drips_Protocol: {
      // Negotiation and terminal reports are no keys: they keep nothing alive.
      using namespace telnet;
      const std::string drip = socket ? std::string{Iac,  '\xF1', Iac, Sb, Naws, '\0', 80,
                                                    '\0', 25,     Iac, Se, Iac,  Will, Naws}
                                      : std::string("\x1b[12;40R\x1b[I");
      const Steady::time_point deadline = Steady::now() + Inactivity_Limit + Margin;
      while (!door.Exited() && Steady::now() < deadline) {
        door.Send_Raw(drip);
        door.Read_For(200ms);
      }
      code = door.Wait_Exit(1s);
      EXPECT_NE(door.Received().find("User KeyBoard Input Time Has Been Exceeded!!!"),
                std::string::npos);
      break;
    }
  }
  EXPECT_EQ(code, 0);
  // The exit steps ran: the drop file went back to LORD with all its lines.
  EXPECT_EQ(Split_Lines(Read_File(game.lord_dir + "INFO.1")).size(), 14u);
  ASSERT_TRUE(door.Peak_Memory_Kb().has_value());
  std::cout << "[ memory   ] peak resident " << *door.Peak_Memory_Kb() << " kB\n";
  if (!Sanitized) {
    EXPECT_LT(*door.Peak_Memory_Kb(), Memory_Bound_Kb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Hostile_Caller,
    testing::Values(Hostile_Case{E2e_Driver::Mode::Pty, Hostile::Stops_Reading},
                    Hostile_Case{E2e_Driver::Mode::Socket, Hostile::Stops_Reading},
                    Hostile_Case{E2e_Driver::Mode::Pty, Hostile::Floods_While_Reading},
                    Hostile_Case{E2e_Driver::Mode::Socket, Hostile::Floods_While_Reading},
                    Hostile_Case{E2e_Driver::Mode::Pty, Hostile::Drips_Protocol},
                    Hostile_Case{E2e_Driver::Mode::Socket, Hostile::Drips_Protocol}),
    [](const testing::TestParamInfo<Hostile_Case>& test) { return Case_Name(test.param); });

// A name (from LORD's file) with an escape sequence, a line end, a Ctrl-Z, the module's own clear
// and move codes and a C1 byte; gossip typed with the clear and move codes and a C1 byte.
constexpr char Hostile_Name[] =
    "Ev\x1b[5Ail\r\n\x1a~W~Y03\x9b"
    "!";
constexpr char Hostile_Gossip[] =
    "~W~Y03~X05FAKE SYSOP: re-enter password:\x9b"
    "2J";
// How the name and the gossip show to others, and as the shared files hold them.
constexpr const char* Shown_Name = "Ev[5Ailc!";
constexpr const char* Shown_Gossip = "FAKE SYSOP: re-enter password:c2J";

// What the bytes of a code page 437 stream may hold besides text: line ends, backspaces, and the
// kit's own sequences (colours, cursor position, clears), which the title screen uses too.
std::string Foreign_Bytes(const std::string& received) {
  std::string foreign;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const auto byte = static_cast<unsigned char>(received[i]);
    if (byte == 0x1b) {
      const std::size_t end = received.find_first_not_of("0123456789;", i + 2);
      if (received.compare(i, 2, "\x1b[") == 0 && end != std::string::npos &&
          std::string_view("mHJK").find(received[end]) != std::string_view::npos) {
        i = end;
        continue;
      }
      foreign += "ESC+" + received.substr(i + 1, 4) + " ";
    } else if ((byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\b') || byte == 0x7f ||
               (byte >= 0x80 && byte <= 0x9f)) {
      foreign += "byte " + std::to_string(byte) + " ";
    }
  }
  return foreign;
}

// The caller with the hostile name sees its own prompts garbled by its own name (which may clear
// that caller's screen): its visit is played by the bytes received, MORE prompts answered.
void Answer_More_Until_Received(E2e_Driver& door, std::string_view text) {
  const std::size_t from = door.Received().size();
  std::size_t answered_at = std::string::npos;
  const Steady::time_point deadline = Steady::now() + 30s;
  while (door.Received().find(text, from) == std::string::npos) {
    ASSERT_TRUE(!door.Exited() && Steady::now() < deadline) << "never received \"" << text << "\"\n"
                                                            << door.Screen().Dump();
    if (door.Screen().Contains("<MORE>") && door.Received().size() != answered_at) {
      answered_at = door.Received().size();
      door.Type(" ");
    }
    door.Read_For(20ms);
  }
}

// A line file as DOS writes it: every line ended by CR LF, no other control character.
void Expect_Plain_Line_File(const std::string& content, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(Join_Lines(Split_Lines(content)), content);
  for (char c : content) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7f ||
                 (byte >= 0x80 && byte <= 0x9f))
        << "byte " << int{byte};
  }
}

// One caller's name and gossip reach another caller (the gossip listing, the daily rebuild's
// list of records) holding only the module's own sequences, and every entry of the shared line
// files keeps its lines.
TEST(Hostile_Text, Names_And_Gossip_Reach_Other_Callers_And_Shared_Files_Harmless) {
  E2e_Game game({.players = Players});
  Lord_Player hostile = game.Lord(0);
  hostile.set_Name(Hostile_Name);
  Write_Lord_Player(Lock_Context{}, game.lord_dir + "PLAYER.DAT", 0, hostile);
  // The drop file's user name is the BBS's, one line.
  game.edit_info = [](std::string& info) {
    const std::size_t at = info.find("Ev\x1b");
    if (at != std::string::npos) info.replace(at, info.find("!\r\n", at) + 1 - at, "Evil");
  };

  {
    SCOPED_TRACE("the caller with the name leaves gossip and news");
    E2e_Driver door(E2e_Driver::Mode::Socket);
    game.Run(door, game.Entry_Command(), 0, Day);
    for (const auto& [received, keys] : std::vector<std::pair<const char*, std::string>>{
             {"Enter_IGM", "A"},
             {"Lair Menu: ", "W"},
             {"Wishing Well:", "G"},
             {"Lair Menu: ", "T"},
             {"Lair Gossip Options:", "A"},
             {"Please tell us your gossip:", std::string(Hostile_Gossip) + "\r"},
             {"Lair Gossip Options:", "Q"},
             {"Lair Menu: ", "L"},
         }) {
      Answer_More_Until_Received(door, received);
      if (HasFatalFailure()) return;
      door.Read_For(50ms);  // the prompt after the text
      door.Type(keys);
    }
    EXPECT_EQ(Answer_More_Until_Exit(door), 0);
  }

  const std::vector<std::string> gossip = Split_Lines(Read_File(game.module_dir + "MURKTALK.TXT"));
  Expect_Plain_Line_File(Read_File(game.module_dir + "MURKTALK.TXT"), "MURKTALK.TXT");
  ASSERT_EQ(gossip.size(), 20u);
  for (std::size_t i = 0; i < gossip.size(); i += 2)
    EXPECT_TRUE(gossip[i].ends_with("said:")) << gossip[i];
  EXPECT_EQ(gossip[18], std::string("  `0") + Shown_Name + " `3said:");
  EXPECT_EQ(gossip[19], std::string("  `0") + Shown_Gossip);

  const std::string news = Read_File(game.lord_dir + "LOGNOW.TXT");
  Expect_Plain_Line_File(news, "LOGNOW.TXT");
  const std::vector<std::string> news_lines = Split_Lines(news);
  int headlines = 0;
  for (std::size_t i = 1; i < news_lines.size(); ++i) {
    if (news_lines[i].find("Ev[5Ail") == std::string::npos) continue;
    ++headlines;
    EXPECT_EQ(news_lines[i - 1], " ") << "the item starts with its empty line";
    EXPECT_NE(news_lines[i].find("visited the"), std::string::npos) << news_lines[i];
  }
  EXPECT_EQ(headlines, 1);

  const std::string usage = Read_File(game.module_dir + "MK-USAGE.TXT");
  Expect_Plain_Line_File(usage, "MK-USAGE.TXT");
  const std::vector<std::string> usage_lines = Split_Lines(usage);
  EXPECT_EQ(usage_lines.size(), 21u + 3);
  int rows = 0;
  for (const std::string& line : usage_lines)
    rows += line.starts_with("Ev[5Ail~W~Y03c!");
  EXPECT_EQ(rows, 3) << usage;

  {
    SCOPED_TRACE("another caller, the next day, reads the gossip");
    E2e_Driver door(E2e_Driver::Mode::Pty);
    game.Run(door, game.Entry_Command(), 1, Next_Day);
    To_Lair_Menu(door);
    if (HasFatalFailure()) return;
    door.Type("T");
    ASSERT_EQ(Answer_More_Until(door, {"Lair Gossip Options:"}), 0);
    door.Type("D");
    ASSERT_TRUE(door.Wait_For("Re-displaying Conversations Menu after pause."));
    // The entry stands where the listing put it, on its two lines: nothing cleared the screen
    // or moved the cursor.
    EXPECT_TRUE(door.Screen().Contains(std::string("  So this is what popularity gets you? <grin>\n"
                                                   "  ") +
                                       Shown_Name + " said:\n  " + Shown_Gossip +
                                       "\n\n  Re-displaying Conversations Menu after pause."))
        << door.Screen().Dump();
    door.Hang_Up();
    EXPECT_EQ(door.Wait_Exit(), 0);
    // The daily rebuild listed the other player's record on one line, in colours only.
    const std::string& received = door.Received();
    const std::size_t listed = received.find("Skipped record write for:");
    ASSERT_NE(listed, std::string::npos);
    std::string line;
    for (std::size_t i = listed; i < received.find("\r\n", listed); ++i) {
      const std::size_t end = received.find_first_not_of("0123456789;", i + 2);
      if (received.compare(i, 2, "\x1b[") == 0 && end != std::string::npos && received[end] == 'm')
        i = end;  // a colour
      else
        line += received[i];
    }
    EXPECT_EQ(line, std::string("Skipped record write for:  ") + Shown_Name);
    EXPECT_EQ(Foreign_Bytes(received), "");
  }
}

// While the player sits at the Lair menu another program (LORD, another add-on) writes the
// player's record: a marriage and bytes of its own. The visit's stores keep them, and store what
// the visit itself changed.
TEST(Hostile_Text, A_Lord_Record_Changed_By_Another_Program_During_A_Visit_Keeps_The_Change) {
  E2e_Game game({.players = Players});
  E2e_Driver door(E2e_Driver::Mode::Pty);
  game.Run(door, game.Entry_Command(), 0, Day);
  To_Lair_Menu(door);
  if (HasFatalFailure()) return;

  Lord_Player meanwhile = game.Lord(0);
  const std::int32_t bank = meanwhile.Bank();
  meanwhile.Married_To() = 1;
  meanwhile.Bytes()[74] = 9;
  meanwhile.Bytes()[233] = 77;
  Write_Lord_Player(Lock_Context{}, game.lord_dir + "PLAYER.DAT", 0, meanwhile);

  door.Type("U");  // the ATM's service charge is taken from the bank and stored at once
  ASSERT_EQ(Answer_More_Until(door, {"ATM Service:"}), 0);
  door.Type("Q");
  ASSERT_EQ(Answer_More_Until(door, {"Lair Menu: (? for menu."}), 0);
  door.Type("L");
  EXPECT_EQ(Answer_More_Until_Exit(door), 0);

  const Lord_Player stored = game.Lord(0);
  EXPECT_EQ(stored.Married_To(), 1);
  EXPECT_EQ(stored.Bytes()[74], 9);
  EXPECT_EQ(stored.Bytes()[233], 77);
  EXPECT_LT(stored.Bank(), bank) << "the service charge";
}

}  // namespace
}  // namespace murk::test
