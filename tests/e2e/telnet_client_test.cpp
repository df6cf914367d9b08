// Real callers: Debian's telnet client, driven by expect, calls bbslaunch, which puts it through to
// the real module as a BBS running LORD does, once with the socket handed down and once on a
// pseudo-terminal behind the launcher's own telnet server. The screens the client printed are
// rendered by the terminal emulator and the files left behind are checked; both ways must show
// the caller the same screens.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "support/e2e_game.hpp"
#include "support/golden_screen.hpp"

extern char** environ;

namespace murk::test {
namespace {

using namespace std::chrono_literals;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr const char* Day = "2026-03-10T21:00:00";
const std::string Scripts = std::string(MURK_SOURCE_DIR) + "/tests/e2e/";

std::optional<std::string> find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream entries(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(entries, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

struct Tools {
  std::string expect;
  std::string telnet;
};

// Both programs, or the reason the test cannot run.
std::optional<Tools> find_tools(std::string& missing) {
  std::optional<std::string> expect = find_in_path("expect");
  std::optional<std::string> telnet = find_in_path("telnet");
  if (expect && telnet) return Tools{*expect, *telnet};
  missing = std::string(!expect && !telnet ? "expect and telnet are"
                        : !expect          ? "expect is"
                                           : "telnet is") +
            " not on the PATH; scripts/setup installs both (Debian packages expect and telnet)";
  return std::nullopt;
}

// A program run with extra environment, its standard input /dev/null and its output into
// `output_fd`. Left running at the end of a test, it is asked to stop, then killed.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const Environment& extra, int output_fd) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      bool replaced = false;
      for (const auto& [name, value] : extra)
        replaced = replaced || text.starts_with(name + "=");
      if (!replaced) environment.push_back(text);
    }
    for (const auto& [name, value] : extra)
      environment.push_back(name + "=" + value);
    std::vector<char*> argv_pointers;
    for (const std::string& arg : argv)
      argv_pointers.push_back(const_cast<char*>(arg.c_str()));
    argv_pointers.push_back(nullptr);
    std::vector<char*> environment_pointers;
    for (std::string& entry : environment)
      environment_pointers.push_back(entry.data());
    environment_pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
    const int error = ::posix_spawn(&pid_, argv_pointers[0], &actions, nullptr,
                                    argv_pointers.data(), environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      pid_ = -1;
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
      return;
    }
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }

  ~Child() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGTERM);
    if (!Wait(15s)) {
      ::kill(pid_, SIGKILL);
      Wait(5s);
    }
    if (pid_fd_ >= 0) ::close(pid_fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }

  // The exit code, or 128 + the signal that ended it; nothing when it runs on past `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    pollfd ready{pid_fd_, POLLIN, 0};
    if (pid_fd_ >= 0 && ::poll(&ready, 1, static_cast<int>(timeout.count())) == 0)
      return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (pid_fd_ >= 0) ::close(pid_fd_);
    pid_fd_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int pid_fd_ = -1;
  std::optional<int> status_;
};

// bbslaunch on any free port, its log (and in socket mode the module's messages) in a pipe.
class Launcher {
 public:
  // `keep_info`: the drop files stay for the test to read what the module wrote back.
  Launcher(const E2e_Game& game, const std::string& mode, const std::string& players,
           int connections, bool keep_info = true) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    log_fd_ = fds[0];
    std::vector<std::string> argv = {std::string(MURK_BIN_DIR) + "/bbslaunch",
                                     game.lord_dir,
                                     "--mode",
                                     mode,
                                     "--player",
                                     players,
                                     "--port",
                                     "0",
                                     "--connections",
                                     std::to_string(connections)};
    if (keep_info) argv.emplace_back("--keep-info");
    child_ = std::make_unique<Child>(
        std::move(argv),
        Environment{
            {"MURK_DELAY_SCALE", "0"}, {"MURK_SEED", "1"}, {"MURK_DATE", Day}, {"LC_ALL", "C"}},
        fds[1]);
    ::close(fds[1]);
  }
  ~Launcher() {
    child_.reset();
    if (log_fd_ >= 0) ::close(log_fd_);
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // The port it printed; 0 when it printed none in time.
  int Port() {
    const std::string prefix = "listening on 127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::size_t at = log_.find(prefix);
      if (at != std::string::npos && log_.find('\n', at) != std::string::npos)
        return std::atoi(log_.c_str() + at + prefix.size());
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= 0ms || !read_log(left)) return 0;
    }
  }

  // Its exit code once it has served its connections.
  std::optional<int> Wait_Exit() {
    std::optional<int> code = child_->Wait(30s);
    while (read_log(1000ms)) {
    }
    return code;
  }

  const std::string& Log() const { return log_; }

 private:
  bool read_log(std::chrono::milliseconds timeout) {
    pollfd ready{log_fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(log_fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    log_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::unique_ptr<Child> child_;
  int log_fd_ = -1;
  std::string log_;
};

// Runs an expect script with the telnet client; its exit code, with what it said in `said`.
std::optional<int> run_script(const Tools& tools, const std::string& script,
                              const std::vector<std::string>& arguments,
                              const std::string& output_path, std::string& said) {
  const int output = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    ADD_FAILURE() << output_path << ": " << std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> argv{tools.expect, "-f", Scripts + script, tools.telnet};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::optional<int> code;
  {
    Child expect(argv, {{"LC_ALL", "C"}}, output);
    ::close(output);
    code = expect.Wait(120s);
  }
  said = Read_File_If_Present(output_path).value_or("");
  return code;
}

// What the caller's client printed, and where in it each marked screen stood.
struct Capture {
  std::string stream;
  std::map<std::string, std::size_t> marks;

  explicit Capture(const std::string& dir) {
    stream = Read_File_If_Present(dir + "stream.bin").value_or("");
    std::stringstream index(Read_File_If_Present(dir + "marks.txt").value_or(""));
    std::string name;
    std::size_t offset = 0;
    while (index >> name >> offset)
      marks[name] = offset;
  }

  // The caller's screen at a mark (the whole stream when the mark is missing, for the message).
  std::unique_ptr<Vterm_Screen> Screen_At(const std::string& mark) const {
    auto screen = std::make_unique<Vterm_Screen>();
    auto at = marks.find(mark);
    EXPECT_NE(at, marks.end()) << "the script marked no screen " << mark;
    screen->Feed(at == marks.end() ? stream : stream.substr(0, at->second));
    return screen;
  }
};

std::string screen_dump(const std::string& bytes) {
  Vterm_Screen screen;
  screen.Feed(bytes);
  return screen.Dump();
}

std::vector<std::string> lines_of(const std::string& path) {
  return Split_Lines(Read_File_If_Present(path).value_or(""));
}

// Lock files are the guarded names with their last letter made X; none may be left behind.
void expect_no_lock_files(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.back() == 'X' || name.back() == 'x' || name.ends_with("$$$"))
        << "left behind: " << entry.path();
  }
}

class Telnet_Client : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string missing;
    tools_ = find_tools(missing);
    if (!tools_) GTEST_SKIP() << missing;
  }
  std::optional<Tools> tools_;
};

TEST_P(Telnet_Client, Whole_Visit_Through_The_Launcher) {
  const std::string mode = GetParam();
  E2e_Game game({.players = "[player]\nName = Tess\nReal_Name = Tess Tester\nLevel = 3\n"
                            "Gold = 5000\nBank = 20000\n"});
  const std::string capture_dir = game.root / "capture/";
  std::filesystem::create_directories(capture_dir);

  Launcher launcher(game, mode, "0", 1);
  const int port = launcher.Port();
  ASSERT_GT(port, 0) << launcher.Log();
  // Typed as given, so the backtick code goes into the file as it was typed.
  const std::string gossip = "Telnet callers rule the `%Lair";
  std::string said;
  const std::optional<int> code = run_script(
      *tools_, "telnet_visit.exp", {std::to_string(port), capture_dir, "Tess", "3000", gossip},
      game.root / "expect.out", said);
  const Capture capture(capture_dir);
  ASSERT_EQ(code, 0) << said << "\nthe caller's screen at the end:\n"
                     << screen_dump(capture.stream) << "\nthe launcher's log:\n"
                     << launcher.Log();
  EXPECT_EQ(launcher.Wait_Exit(), 0) << launcher.Log();
  EXPECT_NE(launcher.Log().find("node 1: the module ended with exit code 0"), std::string::npos)
      << launcher.Log();

  // The title screen's CP437 bytes reached the caller's terminal as the file holds them.
  const std::string title = Read_File(std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS");
  EXPECT_NE(capture.stream.find(title), std::string::npos);

  EXPECT_TRUE(capture.Screen_At("entrance")->Contains("Something Scary Happens!"));
  EXPECT_TRUE(capture.Screen_At("lair_menu")->Contains("Lair Menu: (? for menu."));
  // Whole screens, the same through either connection: no echo of the client's own, no
  // negotiation shown as text, nothing lost.
  Expect_Screen_Matches_Golden(*capture.Screen_At("wish_granted"), "telnet_wish_granted");
  Expect_Screen_Matches_Golden(*capture.Screen_At("atm_deposit"), "telnet_atm_deposit");
  Expect_Screen_Matches_Golden(*capture.Screen_At("gossip_listing"), "telnet_gossip_listing");
  {
    const auto screen = capture.Screen_At("atm_balances");
    EXPECT_TRUE(screen->Contains("Gold in Hand:   3,500 coins.")) << screen->Dump();
    EXPECT_TRUE(screen->Contains("Gold in Bank:   22,800 coins.")) << screen->Dump();
  }
  {
    const auto screen = capture.Screen_At("gossip_added");
    EXPECT_TRUE(screen->Contains("You said:  Telnet callers rule the Lair")) << screen->Dump();
  }
  EXPECT_TRUE(capture.Screen_At("farewell")->Contains("Returning to Legend of the Red Dragon."));
  EXPECT_TRUE(capture.Screen_At("hung_up")->Contains("Back in LORD on node 1. Goodbye!"));

  // 5,000 + 1,500 wished - 3,000 deposited in hand; 20,000 - the 1% fee + 3,000 in the bank.
  const Lord_Player lord = game.Lord();
  EXPECT_EQ(lord.Gold(), 3500);
  EXPECT_EQ(lord.Bank(), 22800);
  const std::vector<Player_Record> records = game.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Lord_Name(), "Tess");
  EXPECT_EQ(records[0].Visits_Today(), 1);
  EXPECT_EQ(records[0].Wishes_Today(), 1);
  EXPECT_EQ(records[0].Gold_Today(), 1500);

  const std::vector<std::string> news = lines_of(game.lord_dir + "LOGNOW.TXT");
  ASSERT_GE(news.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(news.end() - 4, news.end()),
            (std::vector<std::string>{
                " ", "  `0Tess `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!",
                "  `0The Genie granted the warrior `$1,500 `%Gold Coins.",
                "`0  --==--==--==--==--==--==--==--==--==--==--==--==--==--==--==--==--=="}));

  // The nine built-in entries and the caller's, as typed.
  const std::vector<std::string> gossip_lines = lines_of(game.module_dir + "MURKTALK.TXT");
  ASSERT_EQ(gossip_lines.size(), 20u);
  EXPECT_EQ(gossip_lines[18], "  `0Tess `3said:");
  EXPECT_EQ(gossip_lines[19], "  `0" + gossip);

  // LORD gets its drop file back whole, with the connection as it was described.
  const std::vector<std::string> info = lines_of(game.lord_dir + "INFO.1");
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(info[0], "0");
  EXPECT_EQ(info[8], "1");
  if (mode == "pty") {
    EXPECT_EQ(info[10], "38400");  // LORD's own: the port's baud rate
  } else {
    EXPECT_GE(std::atoi(info[10].c_str()), 3);  // the socket's descriptor
  }
  expect_no_lock_files(game.module_dir);
  expect_no_lock_files(game.lord_dir);
}

// A trial on a real LORD directory (a node number no live node uses, say) leaves no drop file
// behind: bbslaunch reads it back once the module has ended, then removes it.
TEST(Launcher_Drop_Files, Go_Once_The_Module_Has_Ended) {
  E2e_Game game;
  Launcher launcher(game, "socket", "0", 1, false);
  const int port = launcher.Port();
  ASSERT_GT(port, 0) << launcher.Log();
  {
    // A caller who hangs up at once.
    const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    char some[256];
    (void)!::read(caller, some, sizeof some);
    ::close(caller);
  }
  EXPECT_EQ(launcher.Wait_Exit(), 0) << launcher.Log();
  EXPECT_NE(launcher.Log().find("node 1: the module ended"), std::string::npos) << launcher.Log();
  EXPECT_NE(launcher.Log().find("; INFO.1 gives "), std::string::npos) << launcher.Log();
  EXPECT_FALSE(File_Exists(game.lord_dir + "INFO.1"));
}

TEST_P(Telnet_Client, Two_Callers_Get_Their_Own_Nodes_And_A_Dropped_Line_Loses_Nothing) {
  // The second caller's name holds 0xFF, the byte telnet must send twice: their prompts only
  // come out whole if the server doubles it.
  E2e_Game game({.players = "[player]\nName = Tess\nReal_Name = Tess Tester\nGold = 5000\n"
                            "Bank = 20000\n[player]\nName = Ty\xFFr\nReal_Name = Tyr Tester\n"});
  Launcher launcher(game, GetParam(), "0,1", 2);
  const int port = launcher.Port();
  ASSERT_GT(port, 0) << launcher.Log();
  std::string said;
  ASSERT_EQ(
      run_script(*tools_, "telnet_two_callers.exp",
                 {std::to_string(port), "Tess", "Ty\xFFr", "3000"}, game.root / "expect.out", said),
      0)
      << said << "\nthe launcher's log:\n"
      << launcher.Log();
  EXPECT_EQ(launcher.Wait_Exit(), 0) << launcher.Log();
  const std::string& log = launcher.Log();
  EXPECT_NE(log.find("node 1: the caller hung up"), std::string::npos) << log;
  EXPECT_NE(log.find("node 1: the module ended with exit code 0"), std::string::npos) << log;
  EXPECT_NE(log.find("node 2: the module ended with exit code 0"), std::string::npos) << log;

  // Each node's drop file names its own caller and came back whole.
  for (int node : {1, 2}) {
    const std::vector<std::string> info = lines_of(game.lord_dir + "INFO." + std::to_string(node));
    ASSERT_EQ(info.size(), 14u) << "INFO." << node;
    EXPECT_EQ(info[0], std::to_string(node - 1)) << "INFO." << node;
  }
  // The deposit was made before the line dropped; the exit steps kept it.
  EXPECT_EQ(game.Lord(0).Gold(), 2000);
  EXPECT_EQ(game.Lord(0).Bank(), 22800);
  const std::vector<Player_Record> records = game.Records();
  ASSERT_EQ(records.size(), 2u);
  for (const Player_Record& record : records)
    EXPECT_EQ(record.Visits_Today(), 1) << record.Lord_Name();
  expect_no_lock_files(game.module_dir);
  expect_no_lock_files(game.lord_dir);
}

std::string mode_name(const ::testing::TestParamInfo<const char*>& param) {
  return std::string(param.param) == "socket" ? "Socket" : "Pty";
}

INSTANTIATE_TEST_SUITE_P(Modes, Telnet_Client, ::testing::Values("socket", "pty"), mode_name);

}  // namespace
}  // namespace murk::test
