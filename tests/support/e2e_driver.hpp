#pragma once

// Drives a real program from outside, the way a BBS and a caller's terminal do: the program runs
// on a pseudo-terminal or on an inherited telnet socket, and what it sends is rendered by a real
// terminal emulator (Vterm_Screen).
//
//   E2e_Driver door(E2e_Driver::Mode::Pty);
//   door.Start({.program = bin + "/murkhol3", .environment = {{"MURK_DELAY_SCALE", "0"}}});
//   ASSERT_TRUE(door.Wait_For("Press any key"));
//   door.Type(" ");
//   EXPECT_EQ(door.Wait_Exit(), 0);
//
// The screen advances only while the driver waits (Wait_For, Read_For, Wait_Exit). Wait_For stops
// reading at the point where its text appeared, so the screen a test then looks at is the screen
// at that moment, whatever the program wrote after it; a text already on the screen counts at
// once, so wait for something new (the next screen's title, not the same menu prompt again). Type
// only after waiting for the prompt: MORE prompts throw type-ahead away. Keys go out as given
// (Enter is "\r"). The program gets the test's environment plus Launch::environment; set LC_ALL
// there when the output's character set matters.
//
// Golden screens: Expect_Screen_Matches_Golden(door.Screen(), "name") (support/golden_screen.hpp)
// compares the screen, characters and colours, with tests/fixtures/golden/name.txt.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/board_users.hpp"
#include "support/vterm_screen.hpp"

struct sock_fprog;

namespace murk::test {

// Telnet command bytes, for tests that send or look for negotiation.
namespace telnet {
inline constexpr char Iac = '\xFF';
inline constexpr char Dont = '\xFE';
inline constexpr char Do = '\xFD';
inline constexpr char Wont = '\xFC';
inline constexpr char Will = '\xFB';
inline constexpr char Sb = '\xFA';
inline constexpr char Se = '\xF0';
inline constexpr char Binary = '\x00';
inline constexpr char Echo = '\x01';
inline constexpr char Sga = '\x03';
inline constexpr char Ttype = '\x18';
inline constexpr char Naws = '\x1F';
}  // namespace telnet

struct Launch {
  std::string program;                 // path of the program file
  std::vector<std::string> arguments;  // argv[1] onward; argv[0] is `program`
  std::vector<std::pair<std::string, std::string>> environment;  // added to (or replacing) ours
  std::string working_directory;                                 // empty: the test's own
  // Called with the child's process id while the child waits to run the program, for a test that
  // follows the program from its very first system call (see support/drop_trace.hpp).
  std::function<void(pid_t)> before_exec = nullptr;
  // A seccomp filter the child installs once before_exec has returned, just before it runs the
  // program.
  const sock_fprog* seccomp_filter = nullptr;
  // The user the program runs as (a node's, while the test runs as root); this process's own
  // when null.
  const Board_User* user = nullptr;
};

// What execve needs for a Launch, built before fork (the child may only make async-signal-safe
// calls): the arguments, and the environment with Launch::environment added or replacing ours.
struct Exec_Text {
  explicit Exec_Text(const Launch& launch);
  Exec_Text(const Exec_Text&) = delete;
  Exec_Text& operator=(const Exec_Text&) = delete;
  char* const* Argv() { return argv_.data(); }
  char* const* Envp() { return envp_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

class E2e_Driver {
 public:
  enum class Mode {
    Pty,     // stdin, stdout and stderr on a pseudo-terminal of 80 x 25
    Socket,  // an inherited loopback TCP socket (Socket_Handle()); the driver is the telnet client
  };

  explicit E2e_Driver(Mode mode, Vterm_Screen::Encoding encoding = Vterm_Screen::Encoding::Cp437);
  // Kills what is left of the program's process group.
  ~E2e_Driver();
  E2e_Driver(const E2e_Driver&) = delete;
  E2e_Driver& operator=(const E2e_Driver&) = delete;

  // Socket mode: the descriptor number the program inherits, known before Start so it can go into
  // the drop file or onto the command line (/H<n>). -1 on a pseudo-terminal.
  int Socket_Handle() const { return door_socket_; }

  void Start(const Launch& launch);
  pid_t Pid() const { return pid_; }

  // Waits until `text` is on the screen. On timeout, or when the program's output ends first, the
  // test fails with the screen in the message and false comes back: ASSERT_TRUE(Wait_For(...)).
  bool Wait_For(std::string_view text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Reads and shows whatever the program sends during `duration`: for checking that nothing
  // happens while the caller sits idle (a correct program passes however slow the machine is).
  void Read_For(std::chrono::milliseconds duration);
  // Reads what the program has sent so far, without waiting for more: for a program held still
  // (support/drop_trace.hpp), whose output is all there.
  void Read_Sent();

  // Keys as a caller types them; on the socket a 0xFF is sent twice, as telnet data must be.
  // False when the line is gone (hung up, or closed by the program).
  bool Type(std::string_view keys);
  // Bytes as they are, such as a telnet negotiation in the middle of typing.
  bool Send_Raw(std::string_view bytes);

  const Vterm_Screen& Screen() const { return screen_; }
  std::string Screen_Text() const { return screen_.Text(); }

  // The line dropped: on a pseudo-terminal the master is closed (the program's session gets
  // SIGHUP from the kernel, as when a BBS closes it); on the socket the client end is closed.
  // Nothing more is read afterwards.
  void Hang_Up();
  void Signal(int signal_number);

  // Reads on until the program ends. The exit code, or 128 + the signal that ended it; on timeout
  // the test fails with the screen in the message and nothing comes back.
  std::optional<int> Wait_Exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The same for a caller who has stopped reading: nothing more is read from the connection while
  // it waits (the program's own stdout and stderr, in socket mode, still are).
  std::optional<int> Wait_Exit_Unread(std::chrono::milliseconds timeout);
  bool Exited() const { return exit_status_.has_value(); }
  // The most memory the program has had resident (its VmHWM), in kilobytes, as last seen while it
  // ran: the driver looks at least every 50 ms while it waits or reads.
  std::optional<long> Peak_Memory_Kb() const { return peak_memory_kb_; }

  // Every byte received from the program's connection, telnet negotiation included.
  const std::string& Received() const { return received_; }
  // The telnet commands received (each IAC sequence whole, in order).
  const std::string& Negotiation() const { return negotiation_; }
  // True when the program sent IAC `command` `option`, e.g. (telnet::Will, telnet::Echo).
  bool Negotiated(char command, char option) const;
  // Socket mode: what the program wrote to its stdout and stderr (they are not the caller's).
  const std::string& Local_Output() const { return local_output_; }

 private:
  void read_available(int timeout_ms, bool read_line = true);
  void sample_memory();
  void take_bytes(std::string_view bytes);
  bool feed_until(std::string_view text);
  void reap(int status);
  void close_line();
  std::string failure_report(const std::string& what) const;

  Mode mode_;
  Vterm_Screen screen_;
  pid_t pid_ = -1;
  int line_fd_ = -1;      // pty master or the socket's client end
  int door_socket_ = -1;  // the accepted end, for the program; closed here once it has it
  int local_fd_ = -1;     // socket mode: the program's stdout and stderr
  int pid_fd_ = -1;
  bool line_ended_ = false;
  std::optional<int> exit_status_;
  std::optional<long> peak_memory_kb_;

  std::string received_;
  std::string negotiation_;
  std::vector<std::string> sequences_;
  std::string local_output_;
  std::string pending_;  // decoded screen bytes not yet fed to the screen

  enum class Telnet_State { Data, Iac, Option, Sub, Sub_Iac } telnet_ = Telnet_State::Data;
  std::string telnet_sequence_;
};

}  // namespace murk::test
