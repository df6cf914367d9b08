/*
 * Starts Windows programs for the tests and plays the remote caller who talks to them over a
 * loopback socket. Windows_Game lays out the directories, Child runs a process in them, and Caller
 * connects to its port. Bytes go from read_for through take, which keeps them raw in received_ and
 * stripped of control sequences in text_. The waits search text_ from matched_, which only moves
 * forward, so a test must wait for texts in the order they appear.
 */
#include "win_driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"

namespace murk::test {

using Steady = std::chrono::steady_clock;

std::string Built_Programs_Dir() {
  char own[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, own, MAX_PATH);
  return Directory_Of(std::string(own, length));
}

// Both directories are built from root, so root must be declared before them in the class.
Windows_Game::Windows_Game(const std::string& players)
    : lord_dir(root / "Lord\\"), module_dir(root / "MurkLair\\") {
  std::filesystem::create_directories(module_dir);
  const std::string program = module_dir + "MURKHOL3.EXE";
  std::filesystem::copy_file(Built_Programs_Dir() + "MURKHOL3.EXE", program);
  // The sources as Wine shows the Linux file system: drive Z:.
  std::filesystem::copy_file("Z:" MURK_SOURCE_DIR "/data/MURKHOL3.ANS",
                             module_dir + "MURKHOL3.ANS");
  standin::Create_Lord_Dir(lord_dir, standin::Parse_Lord_Setup(players, "players"), {program});
  standin::Write_Module_Config(module_dir, standin::Default_Module_Config(module_dir, lord_dir));
}

Child::Child(const std::string& command_line, Environment environment) {
  // CreateProcessA gets no environment block, so the child inherits this process's variables. They
  // are set just before the start and deleted after it, which keeps them from later children.
  for (const auto& [name, value] : environment)
    ::SetEnvironmentVariableA(name, value);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // CreateProcessA takes a writable, null-terminated buffer, hence the copy.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  BOOL started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_);
  for (const auto& [name, value] : environment)
    ::SetEnvironmentVariableA(name, nullptr);
  if (!started)
    throw std::runtime_error("cannot start " + command_line + ": error " +
                             std::to_string(::GetLastError()));
  ::CloseHandle(process_.hThread);
}

// The handle is closed last because both waits and the termination need it.
Child::~Child() {
  // A launcher ends soon after its module; one that does not is stopped.
  if (!Wait(std::chrono::seconds(10))) {
    ::TerminateProcess(process_.hProcess, 99);
    ::WaitForSingleObject(process_.hProcess, 10000);
  }
  ::CloseHandle(process_.hProcess);
}

// Empty means the process was still running when patience ran out. The handle stays open, so
// calling again after the exit gives the same code.
std::optional<int> Child::Wait(std::chrono::milliseconds patience) {
  if (::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(patience.count())) !=
      WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}

Caller::Caller(int port) {
  windows::Start_Winsock();
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  if (socket_ == INVALID_SOCKET ||
      ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot call port " + std::to_string(port));
}

Caller::~Caller() {
  ::closesocket(socket_);
}

void Caller::Type(std::string_view keys) {
  ::send(socket_, keys.data(), static_cast<int>(keys.size()), 0);
}

// escape_state_ outlives the call, so a sequence split between two reads is still recognised. For
// FF FB 01 41 the state goes 0, 3, 4, 0, and only the final "A" reaches text_.
void Caller::take(std::string_view bytes) {
  received_.append(bytes);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (escape_state_) {
      case 0:
        if (byte == 0x1b)
          escape_state_ = 1;
        else if (byte == 0xff)
          escape_state_ = 3;
        else
          text_ += c;
        break;
      case 1:
        escape_state_ = c == '[' ? 2 : 0;
        break;
      case 2:
        // Parameters lie below 0x40, so in ESC[1;31m the state holds until the "m".
        if (byte >= 0x40 && byte <= 0x7e) escape_state_ = 0;
        break;
      case 3:  // IAC: a doubled 0xFF is a data byte, WILL/WONT/DO/DONT take one more
        if (byte == 0xff) {
          text_ += c;
          escape_state_ = 0;
        } else {
          escape_state_ = (byte >= 251 && byte <= 254) ? 4 : 0;
        }
        break;
      default:
        escape_state_ = 0;
        break;
    }
  }
}

// False means the connection has ended or failed. A quiet interval returns true, so callers must
// keep their own deadline.
bool Caller::read_for(int ms) {
  if (closed_) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  if (::select(0, &readable, nullptr, nullptr, &limit) <= 0) return true;
  char buffer[8192];
  int n = ::recv(socket_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  take(std::string_view(buffer, static_cast<std::size_t>(n)));
  return true;
}

bool Caller::Wait_For(std::string_view text, std::chrono::seconds patience) {
  return wait({text}, false, patience) == 0;
}

int Caller::More_Until(std::initializer_list<std::string_view> texts,
                       std::chrono::seconds patience) {
  return wait(texts, true, patience);
}

int Caller::wait(std::initializer_list<std::string_view> texts, bool answer_more,
                 std::chrono::seconds patience) {
  const Steady::time_point deadline = Steady::now() + patience;
  const bool only_this = !answer_more;
  for (;;) {
    // The earliest of the texts (or of a MORE prompt) after the last match wins.
    std::size_t best = std::string::npos;
    int found = -1;
    int index = 0;
    for (std::string_view text : texts) {
      // npos is the largest value, so an absent text never wins, and of two texts at the same
      // place the first listed is kept.
      std::size_t at = text_.find(text, matched_);
      if (at < best) {
        best = at;
        found = index;
      }
      ++index;
    }
    std::size_t more = text_.find("<MORE>", matched_);
    // With a text at 100 and a prompt at 150, the text is returned and the prompt is left for the
    // next wait. With the prompt at 40, it is answered first and the search resumes at 46.
    if (found >= 0 && (more == std::string::npos || best <= more || only_this)) {
      matched_ = best + std::data(texts)[found].size();
      return found;
    }
    if (more != std::string::npos && !only_this) {
      matched_ = more + 6;
      Type(" ");
      continue;
    }
    // The deadline is checked after the search, so bytes from the last successful read are still
    // looked at.
    if (Steady::now() >= deadline || !read_for(50)) break;
  }
  std::string wanted;
  for (std::string_view text : texts)
    wanted += " \"" + std::string(text) + "\"";
  // Records the failure without ending the test; the caller decides by the -1 whether to go on.
  ADD_FAILURE() << (closed_ ? "the connection closed" : "timed out") << " waiting for" << wanted
                << "; the text since the last match:\n"
                << text_.substr(std::min(matched_, text_.size()));
  return -1;
}

// Output that arrives meanwhile is still collected, so the received bytes can be examined
// afterwards.
bool Caller::Wait_Closed(std::chrono::seconds patience) {
  const Steady::time_point deadline = Steady::now() + patience;
  while (Steady::now() < deadline)
    if (!read_for(50)) return true;
  return false;
}

}  // namespace murk::test
