// Write calls per flush for a full 80 x 25 screen of coded text: through a Door over a counting
// transport (Send calls) and over the stdio transport on a real pipe (write system calls, from the
// kernel's own count in /proc/self/io). The goal is one write per flush.
//   writes_per_screen [--seconds N]     (default 1: screens are drawn for that long)

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "text/coded_text.hpp"
#include "text/door.hpp"
#include "text/transports.hpp"

namespace {

class Counting_Transport final : public murk::Transport {
 public:
  bool Send(std::string_view sent) override {
    ++sends;
    bytes += sent.size();
    return true;
  }
  murk::Wait_Result Receive(std::string&, int) override { return murk::Wait_Result::Timeout; }
  murk::Wait_Result Pause(int) override { return murk::Wait_Result::Timeout; }
  long sends = 0;
  long bytes = 0;
};

// The process's write system calls so far, or nothing where the kernel does not tell.
std::optional<long> write_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return std::nullopt;
}

// A screen as the module draws one: a title, coloured lines with column moves, a prompt on the
// last row that stops short of the bottom-right cell.
void draw_screen(murk::Door& door, int frame) {
  murk::Door_Title(door, "The Lair of the McCour Clan");
  static const char* const colours[] = {"`1", "`2", "`3", "`4", "`5", "`6", "`7", "`8",
                                        "`9", "`0", "`!", "`@", "`#", "`$", "`%"};
  for (int row = 4; row <= 24; ++row) {
    std::string line;
    for (int cell = 0; cell < 8; ++cell) {
      line += colours[(row + cell + frame) % 15];
      line += "~X" + std::string(cell == 0 ? "0" : "") + std::to_string(cell * 10 + 1);
      line += "Gold ";
      line += std::to_string((row * 37 + cell * 11 + frame) % 1000);
    }
    line += "~X79`%|";
    murk::Door_Print_Line(door, line);
  }
  murk::Door_Print(door, "    `!What is your choice, `$Tester`!: `$" + std::string(36, '.'));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: writes_per_screen [--seconds N]\n");
      return 2;
    }
  }
  const auto run_for = std::chrono::duration<double>(seconds);

  {
    auto transport = std::make_unique<Counting_Transport>();
    Counting_Transport& counter = *transport;
    murk::Door door(std::move(transport), murk::Door_Options{});
    long screens = 0;
    auto started = std::chrono::steady_clock::now();
    do {
      draw_screen(door, static_cast<int>(screens));
      door.Flush();
      ++screens;
    } while (std::chrono::steady_clock::now() - started < run_for);
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "counting transport: %ld screens, %.1f Send calls per flush, %ld bytes per screen,"
        " %.0f screens/s\n",
        screens, static_cast<double>(counter.sends) / screens, counter.bytes / screens,
        screens / elapsed);
  }

  int fds[2];
  if (::pipe(fds) != 0) {
    std::perror("pipe");
    return 1;
  }
  int input[2];
  if (::pipe(input) != 0) {
    std::perror("pipe");
    return 1;
  }
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  {
    murk::Door door(murk::Make_Stdio_Transport(input[0], fds[1], nullptr), murk::Door_Options{});
    long screens = 0, bytes = 0;
    long calls = 0;
    bool counted = true;
    std::string drained(1 << 16, '\0');
    auto started = std::chrono::steady_clock::now();
    do {
      draw_screen(door, static_cast<int>(screens));
      std::optional<long> before = write_calls();
      door.Flush();
      std::optional<long> after = write_calls();
      if (before && after)
        calls += *after - *before;
      else
        counted = false;
      for (ssize_t n; (n = ::read(fds[0], drained.data(), drained.size())) > 0;)
        bytes += n;
      ++screens;
    } while (std::chrono::steady_clock::now() - started < run_for);
    if (counted)
      std::printf(
          "stdio transport on a pipe: %ld screens, %.2f write() calls per flush, %ld bytes"
          " per screen\n",
          screens, static_cast<double>(calls) / screens, bytes / screens);
    else
      std::printf(
          "stdio transport on a pipe: %ld screens, write() calls not countable here"
          " (no /proc/self/io)\n",
          screens);
  }
  ::close(fds[0]);
  ::close(fds[1]);
  ::close(input[0]);
  ::close(input[1]);
  return 0;
}
