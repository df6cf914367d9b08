// The end-to-end driver itself, run against small shell programs: if these fail, the end-to-end
// tests of the real programs prove nothing.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/e2e_driver.hpp"
#include "support/golden_screen.hpp"
#include "support/vterm_screen.hpp"
#include "text/cp437.hpp"

namespace murk::test {
namespace {

// Environment and working directory start out empty; a test that needs them sets them on the
// returned Launch before Start.
Launch shell(const std::string& script) {
  return Launch{"/bin/sh", {"-c", script}, {}, {}};
}
// bash, for redirections of descriptors above 9.
Launch bash(const std::string& script) {
  return Launch{"/bin/bash", {"-c", script}, {}, {}};
}

// Reads the process's descriptor numbers from /proc as strings. For the calling process the result
// also includes the descriptor the directory iterator itself uses, which is closed again by the
// time this returns.
std::set<std::string> open_descriptors(pid_t pid) {
  std::set<std::string> fds;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    fds.insert(entry.path().filename().string());
  return fds;
}

// The failures a statement reports, with their messages, instead of failing this test.
template <typename Statement>
std::string failure_messages(Statement statement) {
  testing::TestPartResultArray results;
  {
    // Failures are diverted only while the reporter lives, so the block has to end before the
    // caller's own checks run. Only this thread is intercepted: a failure reported on another
    // thread would still count against the test.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    statement();
  }
  std::string messages;
  for (int i = 0; i < results.size(); ++i)
    messages += results.GetTestPartResult(i).message();
  return messages;
}

TEST(Vterm_Screen_Test, ShowsCodePage437TextAndPcColours) {
  Vterm_Screen screen;
  screen.Feed("\x1b[0;1;36;40mLight cyan \x1b[0;31;44mred on blue\r\n");
  screen.Feed("\x1b[0;1;5;33;40mBlinking yellow \xB1\xC4\xDB\r\n");
  EXPECT_EQ(screen.Row_Text(1), "Light cyan red on blue");
  EXPECT_EQ(screen.Row_Text(2), "Blinking yellow " + Cp437_To_Utf8("\xB1\xC4\xDB"));
  // The expected numbers are PC attributes, which swap red and blue against the escape codes and
  // add 8 for bright. Cyan is 36, so 6 becomes 3, and bright makes it 11; yellow 33 becomes 6,
  // then 14. Red 31 becomes 4 and blue 44 becomes background 1.
  EXPECT_EQ(screen.Colour_At(1, 1), (Vterm_Screen::Colour{11, false, 0}));
  EXPECT_EQ(screen.Colour_At(1, 12), (Vterm_Screen::Colour{4, false, 1}));
  EXPECT_EQ(screen.Colour_At(2, 1), (Vterm_Screen::Colour{14, true, 0}));
  // Never written: the terminal's own light grey on black.
  EXPECT_EQ(screen.Colour_At(25, 80), (Vterm_Screen::Colour{7, false, 0}));
  EXPECT_EQ(screen.Find("red on"), (Vterm_Screen::Position{1, 12}));
  EXPECT_EQ(screen.Find("\xDB"), std::nullopt);  // texts are looked for as UTF-8
  // Columns count cells, not UTF-8 bytes: 16 characters of plain text, then the three glyphs in
  // columns 17, 18 and 19.
  EXPECT_EQ(screen.Find(Cp437_To_Utf8("\xDB")), (Vterm_Screen::Position{2, 19}));
  EXPECT_EQ(screen.Cursor(), (Vterm_Screen::Position{3, 1}));

  screen.Feed("\x1b[2J\x1b[H\x1b[5;10Hx");
  // All 25 rows are in the text, each closed by a newline and without trailing blanks: four empty
  // ones, row 5 with nine blanks before the x, then twenty more.
  EXPECT_EQ(screen.Text(), std::string(4, '\n') + "         x\n" + std::string(20, '\n'));
  EXPECT_EQ(screen.Cursor(), (Vterm_Screen::Position{5, 11}));
}

TEST(Vterm_Screen_Test, Utf8InputShowsTheSameGlyphs) {
  Vterm_Screen screen(Vterm_Screen::Encoding::Utf8);
  screen.Feed(Cp437_To_Utf8("\xC9\xCD\xBB"));
  EXPECT_EQ(screen.Row_Text(1), Cp437_To_Utf8("\xC9\xCD\xBB"));
  EXPECT_EQ(screen.Find(Cp437_To_Utf8("\xBB")), (Vterm_Screen::Position{1, 3}));
}

TEST(E2e_Driver_Test, RunsAProgramOnAPseudoTerminal) {
  E2e_Driver driver(E2e_Driver::Mode::Pty);
  EXPECT_EQ(driver.Socket_Handle(), -1);
  // The first line is printed only if both stdin and stdout are terminals, so the row checked
  // below also proves that.
  Launch launch = shell(
      "[ -t 0 ] && [ -t 1 ] && printf 'tty %s in %s as %s\\n' \"$(stty size)\" \"$PWD\" \"$WHO\";"
      "printf 'Name? '; read name; printf 'Hello, %s.\\n' \"$name\"; exit 3");
  launch.environment = {{"WHO", "tester"}};
  launch.working_directory = "/tmp";
  driver.Start(launch);
  ASSERT_TRUE(driver.Wait_For("Name? "));
  EXPECT_EQ(driver.Screen().Row_Text(1), "tty 25 80 in /tmp as tester");
  // The terminal turns the carriage return into the newline that `read` waits for.
  EXPECT_TRUE(driver.Type("Bob\r"));
  ASSERT_TRUE(driver.Wait_For("Hello, Bob."));
  EXPECT_EQ(driver.Wait_Exit(), 3);
  EXPECT_NE(driver.Received().find("Hello, Bob."), std::string::npos);
}

TEST(E2e_Driver_Test, SocketModeIsATelnetClient) {
  // Taken before the driver exists, so that descriptors the driver opens for itself cannot slip
  // into the allowed set.
  std::set<std::string> inherited = open_descriptors(getpid());
  // Less the one the listing itself had open.
  std::erase_if(inherited, [](const std::string& fd) { return fcntl(std::stoi(fd), F_GETFD) < 0; });
  E2e_Driver driver(E2e_Driver::Mode::Socket);
  const int fd = driver.Socket_Handle();
  // The script redirects 0 and 1 from this number, so it must not be one of the stdio descriptors.
  ASSERT_GT(fd, 2);
  const std::string n = std::to_string(fd);
  // Negotiation mixed into the text, a doubled 0xFF that is data, then the keys as received.
  driver.Start(bash("echo local side; exec 0<&" + n + " 1>&" + n +
                    "; printf 'A\\377\\373\\001B\\377\\377C\\377\\372\\030\\001\\377\\360D\\r\\n';"
                    "printf '\\377\\373\\003ready> '; read -r -N 1 key; od -An -tx1 -N6; exit 4"));
  ASSERT_TRUE(driver.Wait_For("ready> "));
  EXPECT_EQ(driver.Screen().Row_Text(1), "AB" + Cp437_To_Utf8("\xFF") + "CD");
  // The commands are gathered in order with the text between them left out: three bytes for Will
  // Echo, six for the subnegotiation up to its end mark, three for Will Sga. The doubled 0xFF is
  // data and does not appear here.
  EXPECT_EQ(driver.Negotiation(), "\xFF\xFB\x01\xFF\xFA\x18\x01\xFF\xF0\xFF\xFB\x03");
  EXPECT_TRUE(driver.Negotiated(telnet::Will, telnet::Echo));
  EXPECT_TRUE(driver.Negotiated(telnet::Will, telnet::Sga));
  EXPECT_FALSE(driver.Negotiated(telnet::Will, telnet::Binary));
  // Received keeps the bytes as they came over the socket, so the pair that the screen shows as
  // one character is still two bytes here.
  EXPECT_NE(driver.Received().find("\xFF\xFF"), std::string::npos);

  // The program holds its stdio, the socket it was handed and what the test run itself inherited,
  // and none of the driver's own descriptors.
  std::set<std::string> allowed = inherited;
  allowed.insert({"0", "1", "2", n});
  // The script is blocked in `read` at this point, so its descriptors hold still. The key typed
  // below lets it run on to its exit, so the listing has to come first.
  std::set<std::string> held = open_descriptors(driver.Pid());
  EXPECT_TRUE(held.contains(n));
  for (const std::string& held_fd : held)
    EXPECT_TRUE(allowed.contains(held_fd)) << "descriptor " << held_fd;

  EXPECT_TRUE(driver.Type("k"));
  EXPECT_TRUE(driver.Send_Raw("\xFF\xFD\x01"));
  // Type doubles the 0xFF where Send_Raw sends bytes untouched. The k goes to `read`; od then
  // takes six bytes, ff fd 01 from the raw send and 78 ff ff from this one, which leaves the y
  // unread.
  EXPECT_TRUE(driver.Type("x\xFFy"));
  ASSERT_TRUE(driver.Wait_For("ff fd 01 78 ff ff"));
  EXPECT_EQ(driver.Wait_Exit(), 4);
  // The echo ran before exec pointed stdout at the socket, so its text arrives apart from what the
  // caller receives.
  EXPECT_EQ(driver.Local_Output(), "local side\n");
}

TEST(E2e_Driver_Test, WaitForFailsWithTheScreen) {
  struct Case {
    const char* script;
    const char* reason;
  };
  for (const Case& c : {Case{"printf 'still here'; sleep 30", "timed out after 300 ms"},
                        Case{"printf 'gone'", "output ended"}}) {
    SCOPED_TRACE(c.script);
    E2e_Driver driver(E2e_Driver::Mode::Pty);
    driver.Start(shell(c.script));
    // Starts as true so that the check below passes only if Wait_For really returned false.
    bool found = true;
    std::string messages = failure_messages(
        [&] { found = driver.Wait_For("never shown", std::chrono::milliseconds(300)); });
    EXPECT_FALSE(found);
    EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
    EXPECT_NE(messages.find("\"never shown\""), std::string::npos) << messages;
    EXPECT_NE(messages.find("  1 |" + driver.Screen().Row_Text(1)), std::string::npos) << messages;
  }
}

TEST(E2e_Driver_Test, SeesTextThatIsClearedAgainAtOnce) {
  E2e_Driver driver(E2e_Driver::Mode::Pty);
  // Both texts may arrive in a single read, so a wait that looked at the screen only after feeding
  // everything would miss the first.
  driver.Start(shell("printf 'Brief\\r\\n\\033[2J\\033[HAfter'; exec sleep 30"));
  ASSERT_TRUE(driver.Wait_For("Brief"));
  // The screen stops where the text appeared; the rest follows on the next wait.
  EXPECT_EQ(driver.Screen().Row_Text(1), "Brief");
  ASSERT_TRUE(driver.Wait_For("After"));
  EXPECT_EQ(driver.Screen().Find("Brief"), std::nullopt);
}

TEST(E2e_Driver_Test, HangUpSignalsAndExitStatus) {
  struct Case {
    E2e_Driver::Mode mode;
    const char* script;
    int signal;  // 0: hang up
    int status;
  };
  // A shell runs a trap only once its foreground command ends, but `wait` is interrupted at once;
  // hence the sleep in the background. Without a terminal a hang-up brings no SIGHUP, just end of
  // input, which ends cat. Death by a signal is reported as 128 plus its number, so SIGKILL gives
  // 137.
  const Case cases[] = {
      {E2e_Driver::Mode::Pty, "trap 'exit 7' HUP; printf ready; sleep 30 & wait", 0, 7},
      {E2e_Driver::Mode::Socket, "exec 0<&FD; printf ready >&FD; cat >/dev/null; exit 5", 0, 5},
      {E2e_Driver::Mode::Pty, "trap 'exit 9' TERM; printf ready; sleep 30 & wait", SIGTERM, 9},
      {E2e_Driver::Mode::Socket, "printf ready >&FD; sleep 30 & wait", SIGKILL, 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    E2e_Driver driver(c.mode);
    std::string script = c.script;
    // Ends because the digits put in contain no FD. The terminal scripts have no FD, so the handle
    // of -1 is not used there.
    for (std::size_t at; (at = script.find("FD")) != std::string::npos;)
      script.replace(at, 2, std::to_string(driver.Socket_Handle()));
    driver.Start(bash(script));
    ASSERT_TRUE(driver.Wait_For("ready"));
    if (c.signal == 0) {
      driver.Hang_Up();
      EXPECT_FALSE(driver.Type("x"));
    } else {
      driver.Signal(c.signal);
    }
    EXPECT_EQ(driver.Wait_Exit(), c.status);
  }
}

TEST(E2e_Driver_Test, LeavesNoProcessBehind) {
  int grandchild_fd = -1;
  {
    E2e_Driver driver(E2e_Driver::Mode::Pty);
    driver.Start(shell("sleep 300 & printf 'child %s.' $!; wait"));
    // The full stop comes after the process number, so once it shows the number is complete.
    ASSERT_TRUE(driver.Wait_For("."));
    std::string row = driver.Screen().Row_Text(1);
    ASSERT_EQ(row.rfind("child ", 0), 0u) << row;
    // A pidfd stays tied to this one process even if its number is reused, and it can be polled
    // although the process is not a child of the test. It must be opened while the process still
    // runs, before the block's end destroys the driver.
    grandchild_fd = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(row.substr(6)), 0));
    ASSERT_GE(grandchild_fd, 0);
  }
  pollfd ended{grandchild_fd, POLLIN, 0};
  // A pidfd becomes readable when its process ends; 0 would mean ten seconds passed with it still
  // running.
  EXPECT_EQ(poll(&ended, 1, 10000), 1) << "the program's child outlived the driver";
  close(grandchild_fd);
}

// Bright yellow, blanks, plain white; green after leading blanks; blue behind the text; blinking
// red.
constexpr const char* Golden_Sample =
    "\x1b[2J\x1b[H\x1b[1;33mFirst\x1b[0m row\r\n  \x1b[32msecond\x1b[0m row   \r\n\r\n"
    "\x1b[44mfourth\x1b[0m  \x1b[5;31mblink\x1b[0m";

TEST(E2e_Driver_Test, GoldenScreensHoldEachRowAndItsColours) {
  Vterm_Screen screen;
  screen.Feed(Golden_Sample);
  // Each entry is colour, then run length. A blank joins a neighbouring run when the background
  // agrees: "First" and one blank make 14:6, and two leading blanks, "second" and one blank make
  // 2:9. The blanks after "fourth" are on black, so they cannot join the blue run 7/1:6. Trailing
  // blanks are dropped.
  std::string expected =
      "First row\n| 14:6 7:3\n"
      "  second row\n| 2:9 7:3\n"
      "\n|\n"
      "fourth  blink\n| 7/1:6 7:2 4b:5\n";
  for (int row = 5; row <= Vterm_Screen::Rows; ++row)
    expected += "\n|\n";
  EXPECT_EQ(Golden_Text(Golden_Of(screen)), expected);
}

TEST(E2e_Driver_Test, GoldenScreensReportTheRowsWhoseTextOrColoursDiffer) {
  if (std::getenv("MURK_UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "golden files being written";
  Vterm_Screen screen;
  screen.Feed(Golden_Sample);
  Expect_Screen_Matches_Golden(screen, "driver_sample");

  // Column 10 of row 2 is where "row" starts, and the sample ended with a reset, so ROW changes
  // text but no colour. The F in row 1 changes colour 14 to 11 but no text.
  screen.Feed("\x1b[2;10HROW\x1b[1;1H\x1b[1;36mF");
  std::string messages =
      failure_messages([&] { Expect_Screen_Matches_Golden(screen, "driver_sample"); });
  EXPECT_NE(messages.find("  row 1\n    expected |First row|\n             | 14:6 7:3\n"
                          "    actual   |First row|\n             | 11:1 14:5 7:3\n"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("  row 2\n    expected |  second row|\n             | 2:9 7:3\n"
                          "    actual   |  second ROW|\n             | 2:9 7:3\n"),
            std::string::npos)
      << messages;
  EXPECT_EQ(messages.find("row 4"), std::string::npos) << messages;
}

TEST(E2e_Driver_Test, TheScreensOfARunKeepWhatScrollsOffOrIsWipedUnseenAndEveryMorePrompt) {
  std::string output;
  for (int line = 1; line <= 30; ++line)
    output += "line " + std::to_string(line) + "\r\n";
  output += "  <MORE>";
  // The offset just past the prompt: how much had been received when the program stopped to wait.
  const std::size_t more_prompt = output.size();
  // The prompt erased once answered; a screen wiped before anyone saw it; a last line.
  output += "\r            \r\x1b[2J\x1b[Hwiped\x1b[2J\x1b[Hend";
  // Waiting twice at the prompt shows nothing new the second time.
  const std::vector<Golden_Screen> screens = Screens_Seen(output, {more_prompt, more_prompt});

  ASSERT_EQ(screens.size(), 4u);
  // Kept as line 1 was about to scroll off.
  EXPECT_EQ(screens[0].rows[0], "line 1");
  EXPECT_EQ(screens[0].rows[24], "line 25");
  // Lines 2 to 6 scrolled off seen; the prompt waits below line 30.
  EXPECT_EQ(screens[1].rows[0], "line 7");
  EXPECT_EQ(screens[1].rows[23], "line 30");
  EXPECT_EQ(screens[1].rows[24], "  <MORE>");
  EXPECT_EQ(screens[2].rows[0], "wiped");
  EXPECT_EQ(screens[3].rows[0], "end");

  // Text that wraps at the last column of the last row scrolls a row off that no screen kept.
  std::string wrapping;
  for (int line = 1; line <= 24; ++line)
    wrapping += "line " + std::to_string(line) + "\r\n";
  wrapping += std::string(81, 'x');
  EXPECT_NE(failure_messages([&] {
              Screens_Seen(wrapping, {});
            }).find("a row scrolled off that no screen shows"),
            std::string::npos);
}

}  // namespace
}  // namespace murk::test
