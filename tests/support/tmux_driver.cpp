/*
 * Drives a program in a tmux server of its own, reached through a socket in a temporary directory.
 * Each request, from sending keys to capturing the screen, is a short-lived tmux client started by
 * run(). Captured text is brought to a fixed number of rows, and Colour_Reader turns captured
 * escape sequences into colour runs. The waits poll: the screen for text, and a file written by
 * the pane's shell for the exit status. A session that cannot start throws, while a failed tmux
 * command or a wait that times out is recorded as a test failure.
 */
#include "support/tmux_driver.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "text/screen_model.hpp"

extern char** environ;

namespace murk::test {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the screen again.
constexpr auto Poll_Interval = std::chrono::milliseconds(20);

struct Run_Result {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs a command found on PATH, without a shell, and collects what it writes.
Run_Result run(const std::vector<std::string>& arguments) {
  // The pointers borrow the strings in `arguments`, which outlive the spawn. The cast only serves
  // the signature of posix_spawnp.
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A test run inside tmux must not make this server a nested one of that session.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TMUX=", 5) != 0) environment.emplace_back(*entry);
  // Pointers are taken only once `environment` is complete, because growing the vector could move
  // its strings and leave earlier pointers dangling.
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the two original descriptors out of the child. The duplicates made on 1
  // and 2 do not inherit the flag, so the child's output still reaches the pipe.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("tmux driver: pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // The tmux server, and through it the program, start with no signal blocked or ignored,
  // whatever the test runner left in force: tmux must hear of its children's end.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGALRM})
    sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The mask and the default set are ignored unless these flags ask for them.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  Run_Result result;
  // posix_spawnp returns the error number itself, so the message is made from `spawned` and not
  // from errno.
  if (spawned != 0) {
    ::close(fds[0]);
    throw std::runtime_error("tmux driver: cannot start " + arguments[0] + ": " +
                             std::strerror(spawned));
  }
  char buffer[4096];
  // Reads to end of file before waiting for the child: a child blocked on a full pipe would
  // otherwise never exit. End of file can come only because the parent has closed its own write
  // end above. A read interrupted by a signal is tried again.
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal is reported as shells do it: signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The screen as rows of exactly `rows` lines, trailing blanks stripped.
std::string normalised(const std::string& captured, int rows) {
  std::string text;
  std::size_t start = 0;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    // Once the capture is used up, the remaining rows come out empty, and lines beyond `rows` are
    // dropped. With 3 rows, "ab  \ncd" becomes "ab\ncd\n\n".
    if (start < captured.size()) {
      const std::size_t end = captured.find('\n', start);
      line = captured.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? captured.size() : end + 1;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// The colours of `capture-pane -e` output as runs per row.
class Colour_Reader {
 public:
  explicit Colour_Reader(int columns) : columns_(columns) {}

  // Returns runs as foreground/background*length. On 80 columns, "ab" in bold followed by a reset
  // gives "15/0*2 7/0*78". The colour state is kept between calls, so the rows must be passed in
  // order from the top.
  std::string Row(std::string_view line) {
    std::vector<std::pair<int, int>> cells;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        // A control sequence runs up to its first byte from '@' to '~'. Only those ending in 'm'
        // set colours; others are skipped without adding a cell, and an unfinished one ends the
        // row.
        const std::size_t end = line.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
        if (end == std::string_view::npos) break;
        if (line[end] == 'm') sgr(line.substr(i + 2, end - i - 2));
        i = end;
        continue;
      }
      if ((byte & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
      cells.push_back(colour());
    }
    // tmux leaves out the blanks at the end of a row; they show in the colour that was set.
    while (static_cast<int>(cells.size()) < columns_)
      cells.push_back(colour());
    cells.resize(static_cast<std::size_t>(columns_));
    std::string runs;
    for (std::size_t i = 0; i < cells.size();) {
      std::size_t j = i;
      while (j < cells.size() && cells[j] == cells[i])
        ++j;
      if (!runs.empty()) runs += ' ';
      runs += std::to_string(cells[i].first) + "/" + std::to_string(cells[i].second) + "*" +
              std::to_string(j - i);
      i = j;
    }
    return runs;
  }

 private:
  void sgr(std::string_view parameters) {
    std::vector<int> values;
    std::size_t start = 0;
    // The bound is inclusive so that an empty parameter still counts: "" yields the single value
    // 0, which makes a bare ESC[m a reset. "1;31" yields 1 and 31.
    while (start <= parameters.size()) {
      const std::size_t end = std::min(parameters.find_first_of(";:", start), parameters.size());
      values.push_back(std::atoi(std::string(parameters.substr(start, end - start)).c_str()));
      start = end + 1;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int v = values[i];
      if (v == 0) {
        foreground_ = background_ = -1;
        bold_ = reverse_ = false;
      } else if (v == 1) {
        bold_ = true;
      } else if (v == 22) {
        bold_ = false;
      } else if (v == 7) {
        reverse_ = true;
      } else if (v == 27) {
        reverse_ = false;
      } else if (v >= 30 && v <= 37) {
        foreground_ = v - 30;
      } else if (v >= 90 && v <= 97) {
        // Bright colours take the numbers 8 to 15, so 91 is stored as 9.
        foreground_ = v - 90 + 8;
      } else if (v == 39) {
        foreground_ = -1;
      } else if (v >= 40 && v <= 47) {
        background_ = v - 40;
      } else if (v >= 100 && v <= 107) {
        background_ = v - 100 + 8;
      } else if (v == 49) {
        background_ = -1;
      } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
        (v == 38 ? foreground_ : background_) = values[i + 2];
        // Steps over the 5 and the colour number, together with the loop's own increment.
        // Otherwise the 7 in 38;5;7 would be read again as the code for reverse.
        i += 2;
      }
    }
  }

  // The brightness bit is carried over unchanged and only the low three bits are mapped: 12
  // becomes Pc_To_Ansi(4) + 8.
  static int pc_colour(int ansi) { return Pc_To_Ansi(ansi & 7) + (ansi & 8); }

  // Bold brightens the foreground before reverse swaps the pair, so bold and reverse on the
  // default colours give 0/15. Terminal defaults count as 7 on 0.
  std::pair<int, int> colour() const {
    int foreground = foreground_ < 0 ? 7 : pc_colour(foreground_);
    if (bold_) foreground |= 8;
    int background = background_ < 0 ? 0 : pc_colour(background_);
    if (reverse_) std::swap(foreground, background);
    return {foreground, background};
  }

  int columns_;
  int foreground_ = -1;  // ANSI numbers; -1 is the terminal's default
  int background_ = -1;
  bool bold_ = false;
  bool reverse_ = false;
};

}  // namespace

Tmux_Session::Tmux_Session(const Launch& launch, Tmux_Options options) : options_(options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "murk-tmux-XXXXXX").string();
  // mkdtemp overwrites the X's in `pattern` with the name it chose, so `pattern` holds the real
  // path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("tmux driver: cannot make a temporary directory");
  directory_ = pattern;
  socket_ = directory_ + "/socket";
  const std::string config = directory_ + "/tmux.conf";
  // No status line (the pane is the whole terminal); the pane stays when the program ends, with
  // nothing written over it (tmux's own notice would scroll the top row away).
  std::ofstream(config) << "set -g status off\n"
                           "set -g remain-on-exit on\n"
                           "set -g remain-on-exit-format ''\n"
                           "set -g default-terminal tmux-256color\n";

  std::vector<std::string> command = {"new-session", "-d",
                                      "-s",          "murk",
                                      "-x",          std::to_string(options.columns),
                                      "-y",          std::to_string(options.rows)};
  if (!launch.working_directory.empty()) {
    command.emplace_back("-c");
    command.push_back(launch.working_directory);
  }
  // Under LeakSanitizer, the block the panel library keeps for good is no leak of ours.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // Options already set in the test's environment are kept in front, joined by a colon, so the
  // suppressions add to them.
  command.emplace_back("-e");
  command.push_back(std::string("LSAN_OPTIONS=") +
                    (lsan != nullptr ? std::string(lsan) + ":" : "") +
                    "suppressions=" MURK_SOURCE_DIR "/tests/lsan.supp");
  for (const auto& [name, value] : launch.environment) {
    command.emplace_back("-e");
    command.push_back(name + "=" + value);
  }
  // tmux itself does not always collect a program's exit status, so a shell runs the program and
  // writes it down.
  status_file_ = directory_ + "/status";
  command.emplace_back("--");
  command.emplace_back("/bin/sh");
  command.emplace_back("-c");
  // The program and its arguments follow the script as $0 and $@, so they need no quoting here.
  // The status is written under another name and then moved, so that Wait_Exit finds either no
  // file or a complete one.
  command.push_back("\"$0\" \"$@\"; echo $? > " + shell_quoted(status_file_ + ".new") + " && mv " +
                    shell_quoted(status_file_ + ".new") + " " + shell_quoted(status_file_));
  command.push_back(launch.program);
  command.insert(command.end(), launch.arguments.begin(), launch.arguments.end());
  // The options before the command select UTF-8, this session's own socket and the configuration
  // written above in place of the user's. Later commands need only the socket to reach the same
  // server.
  std::vector<std::string> arguments = {"tmux", "-u", "-S", socket_, "-f", config};
  arguments.insert(arguments.end(), command.begin(), command.end());
  // With -d the client returns once the session exists, which says nothing about what the program
  // has drawn yet. Callers have to wait for the screen they expect.
  const Run_Result started = run(arguments);
  if (started.status != 0)
    throw std::runtime_error("tmux driver: the session did not start: " + started.output);
}

// The server is stopped before the directory holding its socket is removed, since without the
// socket it could no longer be reached. Errors are swallowed because an exception leaving a
// destructor would end the test process.
Tmux_Session::~Tmux_Session() {
  try {
    run({"tmux", "-S", socket_, "kill-server"});
  } catch (const std::exception&) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// With `check` set, a failing command marks the test as failed but does not stop it. The caller
// still gets the output, which then includes tmux's error text.
std::string Tmux_Session::tmux(const std::vector<std::string>& arguments, bool check) const {
  std::vector<std::string> command = {"tmux", "-S", socket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const Run_Result result = run(command);
  if (check && result.status != 0)
    ADD_FAILURE() << "tmux " << arguments.front() << " failed: " << result.output;
  return result.output;
}

void Tmux_Session::Send_Keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> command = {"send-keys", "-t", "murk"};
  for (std::string_view name : names)
    command.emplace_back(name);
  tmux(command);
}

void Tmux_Session::Type(std::string_view text) {
  // The -l makes tmux take the text literally: "Enter" is typed as five letters here, whereas
  // Send_Keys presses the key.
  tmux({"send-keys", "-t", "murk", "-l", std::string(text)});
}

std::string Tmux_Session::capture(bool colours) const {
  std::vector<std::string> command = {"capture-pane", "-p", "-t", "murk"};
  if (colours) {
    command.emplace_back("-e");
    // Keeps trailing spaces in the capture, so that blanks with a colour of their own reach
    // Colour_Reader.
    command.emplace_back("-N");
  }
  return tmux(command);
}

std::string Tmux_Session::Screen() const {
  return normalised(capture(false), options_.rows);
}

std::string Tmux_Session::Screen_Colours() const {
  const std::string captured = capture(true);
  // One reader serves the whole screen, because a colour set on one row can still be in force on
  // the next. Rows missing from the capture are passed as empty lines and padded to full width.
  Colour_Reader reader(options_.columns);
  std::string colours;
  std::size_t start = 0;
  for (int row = 0; row < options_.rows; ++row) {
    std::string_view line;
    if (start < captured.size()) {
      const std::size_t end = std::min(captured.find('\n', start), captured.size());
      line = std::string_view(captured).substr(start, end - start);
      start = end + 1;
    }
    colours += reader.Row(line) + "\n";
  }
  return colours;
}

bool Tmux_Session::Wait_For(std::string_view text, std::chrono::milliseconds timeout) {
  return Wait_Until(
      [&](const std::string& screen) { return screen.find(text) != std::string::npos; },
      "\"" + std::string(text) + "\" on the screen", timeout);
}

// The screen is examined before the deadline, so even a zero timeout gets one look. The time taken
// by a capture can carry the wait somewhat past `timeout`.
bool Tmux_Session::Wait_Until(const std::function<bool(const std::string&)>& done,
                              std::string_view what, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::string screen = Screen();
    if (done(screen)) return true;
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "tmux driver: no " << what << " within " << timeout.count()
                    << " ms; the screen:\n"
                    << screen;
      return false;
    }
    std::this_thread::sleep_for(Poll_Interval);
  }
}

pid_t Tmux_Session::Pid() const {
  // The program is the only child of the shell that runs it in the pane.
  const std::string shell = tmux({"display", "-p", "-t", "murk", "#{pane_pid}"});
  const int shell_pid = std::atoi(shell.c_str());
  std::ifstream children("/proc/" + std::to_string(shell_pid) + "/task/" +
                         std::to_string(shell_pid) + "/children");
  // Stays -1 when the list of children cannot be opened or is empty, for instance once the shell
  // itself has ended.
  pid_t child = -1;
  children >> child;
  return child;
}

std::optional<int> Tmux_Session::Wait_Exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Opened afresh on each turn, as the file does not exist until the shell moves it into place.
    // Until then the extraction fails and the loop goes on.
    std::ifstream status(status_file_);
    int code = -1;
    if (status >> code) return code;
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "tmux driver: the program did not end within " << timeout.count()
                    << " ms; the screen:\n"
                    << Screen();
      return std::nullopt;
    }
    std::this_thread::sleep_for(Poll_Interval);
  }
}

}  // namespace murk::test
