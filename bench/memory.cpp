// The peak memory of the programs: one node started as LORD does, on a pseudo-terminal, played to
// the Lair menu (every MORE prompt answered), its resident set read from /proc at the menu; then
// the same with files grown far past any real size (a 100 MB MURKPLAY.DAT on a visit of the same
// day and at the day's rebuild; 100 MB MURKHOL3.DAT, MURKHOL3.ANS and INFO.1), and the sysop's
// commands and the converter on a 50 MB 3RDPARTY.DAT and MK27PLAY.DAT, whose peak the kernel
// reports when they end (wait4). A link to /dev/zero as MURKHOL3.DAT shows the end of a visit that
// meets it.
//   memory

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_lord.hpp"
#include "common/old_player_record.hpp"
#include "common/player_record.hpp"
#include "core/daily.hpp"
#include "platform/files.hpp"

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;
using Clock = std::chrono::steady_clock;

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

// A small file the stand-in made, whole.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double Seconds_Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file of `size` bytes made of `unit` over and over, after `start`.
void Fill(const std::string& path, const std::string& start, const std::string& unit,
          std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << start;
  std::string block;
  while (block.size() < MB)
    block += unit;
  for (std::size_t written = start.size(); written < size; written += block.size())
    out << block;
}

std::string Record_Bytes(const std::string& real_name, const std::string& lord_name, int number) {
  murk::Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  record.Player_Num() = static_cast<std::uint8_t>(number);
  record.Visits_Today() = 1;
  return std::string(reinterpret_cast<const char*>(record.Bytes().data()),
                     murk::Player_Record::Record_Size);
}

struct Visit_Figures {
  bool at_menu = false;
  std::string peak;
  std::size_t sent = 0;  // bytes the caller was sent up to the menu
  double seconds = 0;    // to the menu, or to the end
  int exit_status = -1;  // when it ended first
};

// One node to the Lair menu, as LORD starts it; its peak there.
Visit_Figures Visit(const Bench_Lord& dirs, const char* date) {
  Visit_Figures figures;
  const auto start = Clock::now();
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::setenv("MURK_DELAY_SCALE", "0", 1);
    ::setenv("MURK_SEED", "3", 1);  // the amulet: straight into the Lair
    ::setenv("MURK_DATE", date, 1);
    ::setenv("MURK_LOG", "off", 1);
    const std::string g = "/G" + dirs.lord;
    ::execl(dirs.program.c_str(), dirs.program.c_str(), "/N1", g.c_str(), nullptr);
    ::_exit(127);
  }
  std::string seen;
  std::size_t answered = std::string::npos;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!figures.at_menu && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buffer[65536];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t menu = seen.rfind("Lair Menu:");
    figures.at_menu = menu != std::string::npos && seen.rfind("What is your choice") > menu;
    std::size_t more = seen.rfind("MORE");
    if (!figures.at_menu && more != std::string::npos && more != answered &&
        seen.size() > more + 4) {
      answered = more;
      if (::write(master, " ", 1) != 1) break;
    }
  }
  figures.seconds = Seconds_Since(start);
  figures.sent = seen.size();
  figures.peak = Proc_Status(pid, "VmHWM");
  if (!figures.at_menu) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  ::kill(pid, SIGKILL);
  ::wait4(pid, &status, 0, &usage);
  if (!figures.at_menu) figures.peak = std::to_string(usage.ru_maxrss) + " kB";
  ::close(master);
  return figures;
}

struct Command_Figures {
  long peak_kb = 0;
  double seconds = 0;
  int exit_code = -1;
};

// A program run to its end as a script runs it (no terminal, output thrown away); its peak as the
// kernel counts it.
Command_Figures Command(const std::string& directory, const std::vector<std::string>& argv) {
  Command_Figures figures;
  const auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("MURK_DELAY_SCALE", "0", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  figures.seconds = Seconds_Since(start);
  figures.peak_kb = usage.ru_maxrss;
  figures.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return figures;
}

void Report_Visit(const char* what, const Visit_Figures& figures) {
  if (figures.at_menu)
    std::printf("%s: peak resident %s at the Lair menu, %zu bytes to the caller, %.2f s\n", what,
                figures.peak.c_str(), figures.sent, figures.seconds);
  else
    std::printf("%s: ended before the Lair menu after %.2f s, peak resident %s\n", what,
                figures.seconds, figures.peak.c_str());
}

void Report_Command(const char* what, const Command_Figures& figures) {
  std::printf("%s: peak resident %ld kB, %.2f s, exit code %d\n", what, figures.peak_kb,
              figures.seconds, figures.exit_code);
}

}  // namespace

int main() {
  constexpr const char* Day = "2026-03-10T21:00:00";
  bool reached = true;
  {
    const Bench_Lord dirs("memory");
    const Visit_Figures plain = Visit(dirs, Day);
    Report_Visit("one node", plain);
    reached = plain.at_menu;
  }
  // The database far past its 256 records: the player first, then other players' records.
  for (const bool new_day : {false, true}) {
    const Bench_Lord dirs("memory");
    murk::Replace_File(dirs.lair + "MURKTIME.DAT",
                       murk::Maintenance_Date_Bytes(2026, 3, new_day ? 9 : 10));
    Fill(dirs.lair + "MURKPLAY.DAT", Record_Bytes("Tess Tester", "Tess", 0),
         Record_Bytes("Other Player", "Other", 1), 100 * MB);
    Report_Visit(new_day ? "100 MB MURKPLAY.DAT, the day's rebuild"
                         : "100 MB MURKPLAY.DAT, a visit of the same day",
                 Visit(dirs, Day));
  }
  {
    const Bench_Lord dirs("memory");
    Fill(dirs.lair + "MURKHOL3.DAT", Contents(dirs.lair + "MURKHOL3.DAT"),
         "a line no configuration holds\r\n", 100 * MB);
    Fill(dirs.lair + "MURKHOL3.ANS", Contents(dirs.lair + "MURKHOL3.ANS"), std::string(64, ' '),
         100 * MB);
    Fill(dirs.lord + "INFO.1", Contents(dirs.lord + "INFO.1"), "x", 100 * MB);
    Report_Visit("100 MB MURKHOL3.DAT, MURKHOL3.ANS and INFO.1", Visit(dirs, Day));
  }
  {
    const Bench_Lord dirs("memory");
    std::filesystem::remove(dirs.lair + "MURKHOL3.DAT");
    std::filesystem::create_symlink("/dev/zero", dirs.lair + "MURKHOL3.DAT");
    Report_Visit("MURKHOL3.DAT a link to /dev/zero", Visit(dirs, Day));
  }
  {
    const Bench_Lord dirs("memory");
    const std::string third_party = dirs.lord + "3RDPARTY.DAT";
    Fill(third_party, Contents(third_party),
         "C:\\DOORS\\OTHER.EXE /N* /GC:\\LORD\r\n`2Another add-on\r\n", 50 * MB);
    Report_Command("50 MB 3RDPARTY.DAT, INSTALL --yes",
                   Command(dirs.root, {dirs.program, "INSTALL", "--lord-dir", dirs.lord,
                                       "--module-dir", dirs.lair, "--sysop", "Sam Sysop",
                                       "--sysop-lord-name", "Sam", "--bbs", "Bench", "--yes"}));
    Report_Command("50 MB 3RDPARTY.DAT, REMOVE --yes",
                   Command(dirs.root, {dirs.program, "REMOVE", "--yes"}));
  }
  {
    const Bench_Lord dirs("memory");
    const std::string converter = dirs.lair + "convmurk";
    std::filesystem::create_symlink(std::string(MURK_BIN_DIR) + "/convmurk", converter);
    Fill(dirs.lair + "MK27PLAY.DAT", "", std::string(murk::Old_Player_Record::Record_Size, 'o'),
         50 * MB);
    Report_Command("50 MB MK27PLAY.DAT, convmurk", Command(dirs.lair, {converter}));
  }
  return reached ? 0 : 1;
}
