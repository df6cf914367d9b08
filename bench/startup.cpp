// Start-up of a visit with waits off: from starting murkhol3 (as LORD does, on a stand-in LORD
// directory) to its first byte and to the end of its title screen, against a program that only
// prints the title screen file (cat), in the same run.
//   startup [--runs N]     (default 50)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_lord.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"

namespace {

using Steady = std::chrono::steady_clock;

struct Timing {
  double first_byte_ms = 0;
  double title_ms = 0;
};

// Runs argv with a pipe for its output and an open pipe for its input; times the first byte and
// the moment `end_of_title` has arrived, then ends the program.
Timing time_one(const std::vector<std::string>& argv, const std::string& end_of_title) {
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) std::exit(1);
  const Steady::time_point start = Steady::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  Timing timing;
  std::string seen;
  char buffer[65536];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    if (seen.empty()) timing.first_byte_ms = ms;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(end_of_title) != std::string::npos) {
      timing.title_ms = ms;
      break;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(out[0]);
  ::close(in[1]);
  return timing;
}

void report(const char* what, std::vector<Timing> runs) {
  auto median = [&](auto field) {
    std::vector<double> values;
    for (const Timing& t : runs)
      values.push_back(t.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  auto p90 = [&](auto field) {
    std::vector<double> values;
    for (const Timing& t : runs)
      values.push_back(t.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() * 9 / 10];
  };
  std::printf("%-30s first byte %6.2f ms (p90 %6.2f)   title screen %6.2f ms (p90 %6.2f)\n", what,
              median(&Timing::first_byte_ms), p90(&Timing::first_byte_ms),
              median(&Timing::title_ms), p90(&Timing::title_ms));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 50;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: startup [--runs N]\n");
      return 2;
    }
  }
  const Bench_Lord dirs("startup");
  const std::string& lord = dirs.lord;
  const std::string& lair = dirs.lair;
  const std::string title = std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS";
  ::setenv("MURK_DELAY_SCALE", "0", 1);

  // The bottom right corner of the title screen's frame (CP437) marks its end in both programs'
  // output.
  const std::string end = "\xBC";
  std::vector<Timing> module, cat;
  for (int i = 0; i < runs; ++i) {
    murk::standin::Write_Info(lord, 1, 0, {});
    module.push_back(time_one({lair + "murkhol3", "/N1", "/G" + lord}, end));
    cat.push_back(time_one({"/bin/cat", title}, end));
  }
  std::printf("start-up over %d runs each (waits off, output to a pipe):\n", runs);
  report("murkhol3 /N1 /G<lord>", module);
  report("cat MURKHOL3.ANS", cat);
  return 0;
}
