/*
 * Checks on a real pseudo-terminal that a stdio transport switches the terminal to raw mode while
 * it lives and restores it when destroyed. The test plays the user on the master end and hands the
 * slave end to the transport; a pipe stands for descriptors that are no terminal.
 */
#include "platform/terminal_mode.hpp"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "text/transports.hpp"

namespace murk {
namespace {

struct Pseudo_Terminal {
  Pseudo_Terminal() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  ~Pseudo_Terminal() {
    ::close(master);
    ::close(slave);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // Waits up to wait_ms for the first bytes only, then drains what is already there without
  // waiting, so silence gives an empty string.
  std::string read_master(int wait_ms) const {
    std::string got;
    char buffer[256];
    pollfd watched{master, POLLIN, 0};
    while (::poll(&watched, 1, wait_ms) == 1) {
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
      wait_ms = 0;
    }
    return got;
  }
  int master = -1, slave = -1;
};

TEST(Raw_Terminal_Mode, Applied_On_A_Pseudo_Terminal_And_Put_Back) {
  Pseudo_Terminal pty;
  const termios before = pty.settings();
  ASSERT_TRUE(before.c_lflag & ECHO);  // a fresh pseudo-terminal is cooked
  {
    // The inner block ends the transport's life, so the settings read after it are the restored
    // ones.
    auto transport = Make_Stdio_Transport(pty.slave, pty.slave, nullptr);
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    // Ctrl-C is a key, CR stays CR, nothing is echoed, a line feed goes out alone.
    ASSERT_EQ(::write(pty.master, "a\r\x03", 3), 3);
    // The three bytes may arrive in pieces, so it receives until all are there or a wait brings no
    // input.
    std::string got;
    while (got.size() < 3 && transport->Receive(got, 5000) == Wait_Result::Input) {
    }
    EXPECT_EQ(got, "a\r\x03");
    EXPECT_EQ(pty.read_master(0), "");
    ASSERT_TRUE(transport->Send("x\n"));
    // With output processing on, the terminal would turn this into "x\r\n".
    EXPECT_EQ(pty.read_master(5000), "x\n");
  }
  const termios after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(Raw_Terminal_Mode, Leaves_Other_Descriptors_Alone) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(Raw_Terminal_Mode(fds[0]).Active());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace murk
