#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/windows_support.hpp"
#include "support/visit_fixture.hpp"

// Driving the Windows programs from outside, as LORD, a BBS and a caller would: the built
// programs found beside this test program, a LORD directory with the real module installed, a
// program started and waited for, and a telnet caller on a loopback socket who reads what the
// module sends and types keys.
namespace murk::test {

// The directory of the built programs (this test program's own), with a trailing backslash.
std::string Built_Programs_Dir();

// A LORD directory made by the stand-in and, beside it, a module directory holding a copy of
// MURKHOL3.EXE, the title screen and the configuration.
struct Windows_Game {
  explicit Windows_Game(const std::string& players);
  Temp_Dir root{"murk-win"};
  const std::string lord_dir;    // root\Lord\ .
  const std::string module_dir;  // root\MurkLair\ .
};

// A program started with CreateProcess, ended (if still running) and waited for when destroyed.
class Child {
 public:
  using Environment = std::initializer_list<std::pair<const char*, const char*>>;
  // `command_line` as CreateProcess takes it; `environment` adds NAME=VALUE pairs to this
  // process's own.
  Child(const std::string& command_line, Environment environment);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit code once the program has ended within `patience`; nullopt when it has not.
  std::optional<int> Wait(std::chrono::milliseconds patience);
  DWORD Id() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_{};
};

// A telnet caller on 127.0.0.1. What arrives is kept whole (Received) and as the plain text a
// person reads (Text: telnet commands and the ANSI sequences between words taken out), which the
// waits search from where the last wait matched.
class Caller {
 public:
  explicit Caller(int port);
  ~Caller();
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  void Type(std::string_view keys);
  // True once `text` has appeared after the last text waited for; false (the test fails) when
  // the connection closes first or nothing comes for `patience`.
  bool Wait_For(std::string_view text, std::chrono::seconds patience = std::chrono::seconds(30));
  // Answers every MORE prompt until one of `texts` appears; its index, or -1 (the test fails).
  int More_Until(std::initializer_list<std::string_view> texts,
                 std::chrono::seconds patience = std::chrono::seconds(30));
  // True when the other side closes the connection within `patience`.
  bool Wait_Closed(std::chrono::seconds patience = std::chrono::seconds(30));

  const std::string& Received() const { return received_; }
  const std::string& Text() const { return text_; }

 private:
  int wait(std::initializer_list<std::string_view> texts, bool answer_more,
           std::chrono::seconds patience);
  // Reads what arrives within `ms`; false when the connection is closed.
  bool read_for(int ms);
  void take(std::string_view bytes);

  SOCKET socket_ = INVALID_SOCKET;
  std::string received_;
  std::string text_;
  std::size_t matched_ = 0;  // in text_: where the next wait starts looking
  bool closed_ = false;
  int escape_state_ = 0;  // 0 text, 1 after ESC, 2 in a CSI sequence, 3.. in a telnet command
};

}  // namespace murk::test
