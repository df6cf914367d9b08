// WINLAUNCH: a Windows BBS in miniature, for tests and for trying the module by hand. It takes
// one telnet caller on 127.0.0.1 and hands the caller's socket to the module the way Windows
// telnet BBSes do (the DOOR32 convention): the socket handle made inheritable, its number on
// line 11 of INFO.<node>, and the module started as LORD starts it, from its 3RDPARTY.DAT line
// with the node number in place of the '*'.
//
//   WINLAUNCH <LORD dir> [--node N] [--player P] [--minutes M] [--port-file FILE] [--describe]
//
// It prints the port it listens on (and writes it into FILE, for a test to read), waits for the
// module to end and returns the module's exit code. With --describe it also duplicates the socket
// for the module (WSADuplicateSocket) into SOCKET.<node> in the LORD directory and adds /X with
// that file to the command line: under Wine an inherited socket handle is no socket in the child,
// a duplicated one is.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/windows/windows_support.hpp"
#include "standin/lord_dir.hpp"
#include "text/numbers.hpp"

namespace {

using namespace murk;

struct Options {
  std::string lord_dir;
  int node = 1;
  int player = 0;
  int minutes = 60;
  std::string port_file;
  bool describe = false;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "winlaunch: " << problem << "\n"
            << "usage: WINLAUNCH <LORD dir> [--node N] [--player P] [--minutes M]"
               " [--port-file FILE] [--describe]\n";
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) usage(arg + " needs a value");
      return args[++i];
    };
    auto number = [&]() {
      std::string text = value();
      char* end = nullptr;
      long n = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || n < 0 || n > 65535) usage(arg + ": not a number");
      return static_cast<int>(n);
    };
    if (arg == "--node")
      options.node = number();
    else if (arg == "--player")
      options.player = number();
    else if (arg == "--minutes")
      options.minutes = number();
    else if (arg == "--port-file")
      options.port_file = value();
    else if (arg == "--describe")
      options.describe = true;
    else if (!arg.empty() && arg[0] != '-' && options.lord_dir.empty())
      options.lord_dir = Add_Backslash(arg);
    else
      usage("unknown argument " + arg);
  }
  if (options.lord_dir.empty()) usage("the LORD directory is missing");
  return options;
}

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "winlaunch: " << what << " (error " << ::GetLastError() << ", Winsock "
            << ::WSAGetLastError() << ")\n";
  std::exit(1);
}

// The module's line from 3RDPARTY.DAT with the node number in place of every '*'.
std::string command_line(const Options& options) {
  std::optional<standin::Third_Party_Entry> entry = standin::Module_Entry(options.lord_dir);
  if (!entry) {
    std::cerr << "winlaunch: " << options.lord_dir << "3RDPARTY.DAT has no Murkhollow entry\n";
    std::exit(1);
  }
  std::string line;
  for (char c : entry->command)
    line += c == '*' ? std::to_string(options.node) : std::string(1, c);
  return line;
}

SOCKET accept_caller(const Options& options) {
  windows::Start_Winsock();
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::listen(listener, 1) != 0)
    fail("listen");
  const std::string port = std::to_string(ntohs(address.sin_port));
  std::cout << "winlaunch: listening on 127.0.0.1:" << port << std::endl;
  if (!options.port_file.empty()) Replace_File(options.port_file, port + "\r\n");
  SOCKET caller = ::accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) fail("accept");
  ::closesocket(listener);
  return caller;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  std::string command = command_line(options);
  SOCKET caller = accept_caller(options);

  // The handle goes to the module as it is: inheritable, its number in the drop file.
  if (!::SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT,
                              HANDLE_FLAG_INHERIT))
    fail("SetHandleInformation");
  standin::Info_Options info;
  info.connection = standin::Connection::Socket;
  info.socket_fd = windows::Socket_To_Int(caller);
  info.minutes_left = options.minutes;
  standin::Write_Info(options.lord_dir, options.node, options.player, info);

  const std::string description = options.lord_dir + "SOCKET." + std::to_string(options.node);
  if (options.describe) command += " /X" + description;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process))
    fail("cannot start " + command);
  if (options.describe) {
    WSAPROTOCOL_INFOW duplicate;
    if (::WSADuplicateSocketW(caller, process.dwProcessId, &duplicate) != 0) {
      ::TerminateProcess(process.hProcess, 1);
      fail("WSADuplicateSocket");
    }
    Replace_File(description,
                 std::string_view(reinterpret_cast<const char*>(&duplicate), sizeof duplicate));
  }
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  if (options.describe) Delete_If_Present(description);
  // The connection is the BBS's: it hangs up once the door has ended.
  ::shutdown(caller, SD_BOTH);
  ::closesocket(caller);
  return static_cast<int>(code);
}
