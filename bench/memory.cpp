// The peak memory of one node: murkhol3 started as LORD does, on a pseudo-terminal, played to
// the Lair menu (every MORE prompt answered), its resident set read from /proc at the menu.
//   memory

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_lord.hpp"

namespace {

std::string Proc_Status(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The colon in the match keeps a key from matching a longer name. For VmHWM, a line "VmHWM:
  // 5120 kB" is searched from index 6, past the colon, and gives "5120 kB".
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0)
      return line.substr(line.find_first_not_of(" \t", key.size() + 1));
  // Reached when the status file can't be opened or has no such line.
  return "?";
}

}  // namespace

int main() {
  // Its destructor removes the directories when main returns, after the child has been reaped. The
  // child leaves by exec or _exit, so it never runs that destructor.
  const Bench_Lord dirs("memory");
  const std::string& lord = dirs.lord;
  const std::string& lair = dirs.lair;

  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::setenv("MURK_DELAY_SCALE", "0", 1);
    ::setenv("MURK_SEED", "3", 1);  // the amulet: straight into the Lair
    const std::string g = "/G" + lord;
    const std::string program = lair + "murkhol3";
    ::execl(program.c_str(), program.c_str(), "/N1", g.c_str(), nullptr);
    ::_exit(127);
  }
  std::string seen;
  std::size_t answered = std::string::npos;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool at_menu = false;
  while (!at_menu && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    // The 100 ms limit lets the loop recheck the deadline while the module is silent.
    if (::poll(&p, 1, 100) > 0) {
      char buffer[8192];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    at_menu = seen.find("Lair Menu:") != std::string::npos &&
              seen.rfind("What is your choice") > seen.find("Lair Menu:");
    // Output is only appended, so an offset identifies one prompt. With MORE at 1200, the space
    // goes out once 1205 bytes are in; later passes that find 1200 again send nothing until a
    // newer MORE appears.
    std::size_t more = seen.rfind("MORE");
    if (!at_menu && more != std::string::npos && more != answered && seen.size() > more + 4) {
      answered = more;
      if (::write(master, " ", 1) != 1) break;
    }
  }
  // The figures come from /proc, so they must be read before the kill below.
  if (at_menu)
    std::printf("one node at the Lair menu: peak resident %s, now %s\n",
                Proc_Status(pid, "VmHWM").c_str(), Proc_Status(pid, "VmRSS").c_str());
  else
    std::printf("did not reach the Lair menu; last output:\n%s\n",
                seen.substr(seen.size() > 600 ? seen.size() - 600 : 0).c_str());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return at_menu ? 0 : 1;
}
