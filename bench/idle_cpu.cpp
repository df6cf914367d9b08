// CPU spent by a door while the caller sits at a key prompt: a Door on the stdio transport over a
// pseudo-terminal waits for a key for the given time, and a bare poll() waits as long, in the same
// run. Both are measured with the thread's own CPU clock (getrusage), so the typist thread that
// ends the wait does not count.
//   idle_cpu [--seconds N]     (default 10)

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/signals.hpp"
#include "text/coded_text.hpp"
#include "text/door.hpp"
#include "text/transports.hpp"

namespace {

double thread_cpu_ms() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double wall_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

void report(const char* what, double cpu_ms, double elapsed_ms) {
  std::printf("%-34s %9.3f ms CPU over %7.0f ms  (%.4f %% of a core)\n", what, cpu_ms, elapsed_ms,
              100.0 * cpu_ms / elapsed_ms);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: idle_cpu [--seconds N]\n");
      return 2;
    }
  }
  const auto wait = std::chrono::milliseconds(static_cast<long>(seconds * 1000));

  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  murk::Signal_Watch signals;
  murk::Door_Options options;
  options.local = false;
  options.inactivity_minutes = 24 * 60;
  options.minutes_left = 24 * 60;
  murk::Door door(murk::Make_Stdio_Transport(slave, slave, &signals), options);
  murk::Door_Print_Line(door, "`0Murkhollow `$idle benchmark");
  murk::Door_Print(door, "    `!What is your choice, `$Tester`!: `$");
  door.Flush();
  char drained[4096];
  [[maybe_unused]] ssize_t n = ::read(master, drained, sizeof drained);

  std::thread typist([&] {
    std::this_thread::sleep_for(wait);
    [[maybe_unused]] ssize_t written = ::write(master, "x", 1);
  });
  auto started = std::chrono::steady_clock::now();
  double cpu_before = thread_cpu_ms();
  char key = door.Read_Key();
  double door_cpu = thread_cpu_ms() - cpu_before;
  double door_wall = wall_ms(started);
  typist.join();

  started = std::chrono::steady_clock::now();
  cpu_before = thread_cpu_ms();
  ::poll(nullptr, 0, static_cast<int>(wait.count()));
  double poll_cpu = thread_cpu_ms() - cpu_before;
  double poll_wall = wall_ms(started);

  std::printf("idle_cpu: waiting %.1f s at a key prompt (key '%c' ended the wait)\n", seconds, key);
  report("Door::Read_Key on a pseudo-terminal", door_cpu, door_wall);
  report("bare poll()", poll_cpu, poll_wall);
  std::printf("difference: %.3f ms (goal: under 0.5 ms)\n", door_cpu - poll_cpu);
  ::close(master);
  ::close(slave);
  return 0;
}
