// lordsim: plays LORD's part for the module, for tests and the demo. See `lordsim --help`.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "text/numbers.hpp"

namespace {

using namespace murk;
using namespace murk::standin;

// The raw string is printed as it stands by main, so its line breaks and indentation are part of
// the output. It spells out option names, defaults and command forms that the code below holds
// separately; a change to either side needs the same change in the other.
constexpr const char* Help = R"(lordsim - a LORD stand-in for the Murkhollow module

Usage:
  lordsim create DIR --players FILE [--module PROGRAM | --no-module]
      Makes DIR a LORD directory: LORD.EXE (placeholder), PLAYER.DAT from FILE, LOGNOW.TXT,
      3RDPARTY.DAT with the module's entry, GARDEN.TXT, MARRAGE.DAT, MARBARD.DAT.
      PROGRAM defaults to murkhol3 beside lordsim.
  lordsim config MODULE_DIR --lord DIR [--visits N] [--wishes N] [--sysop NAME]
                 [--sysop-lord NAME] [--bbs NAME]
      Writes the module's MURKHOL3.DAT (as INSTALL would) into MODULE_DIR.
  lordsim info DIR --node N --player P [CONNECTION] [--minutes M] [--fairy] [--rip]
      Writes INFO.N for record P of PLAYER.DAT, as LORD does before it runs an add-on.
  lordsim play DIR --node N --player P [CONNECTION] [--minutes M] [--fairy] [--rip]
               [--brief]
      Writes INFO.N, runs the module's 3RDPARTY.DAT command line (* = N, split on blanks, no
      shell), then prints INFO.N and the player's record as the module left them, and what LORD
      will do with OUT.P (with --brief only the exit code and OUT.P).
  lordsim logon DIR --node N --player P [CONNECTION] [--minutes M] [--brief]
      What LORD does at the player's logon: if OUT.P exists and its line 2 is not QUIT, writes
      INFO.N and runs that line (* = N) as the command; then prints as play does.
  lordsim show DIR P [FIELD...]
      Prints record P of PLAYER.DAT (all fields, or those named) as `Field = value` lines.
  lordsim show-db PATH [INDEX [FIELD...]]
      Prints the records of MURKPLAY.DAT (PATH is the file or its directory).

CONNECTION (default --local):
  --local        comm port 0; the module talks on this terminal
  --pty          the module runs on a new pseudo-terminal relayed to this terminal (a BBS's way)
  --socket FD    the module inherits socket FD (line 11 of INFO), as a DOOR32-style host does
  --listen PORT  waits for one telnet connection on 127.0.0.1:PORT and hands that socket down

Players file (FILE): `key = value` lines, one [player] block per record, in record order:
  # comment
  [player]
  Name = `%Sir Galahad
  Real_Name = John Smith
  Level = 3
  byte[74] = 7        any byte of the 236 by offset
  [marriage]
  Violet = 0          who is married to Violet; Seth_Able likewise
Keys are the Lord_Player field names; unnamed fields keep a fresh level-1 player's values.
)";

// The command line after the command word, split into words and options. Options live in a map, so
// one given twice keeps its last value, and their order on the command line is lost while the
// order of the positional words is kept.
struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--node" -> "1"; flags map to ""

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  // Without a fallback the option is required. The value must be a number to its last character:
  // stoi reads "12x" as 12 but sets `used` to 2, which differs from the size 3, so it is refused.
  // Text that is no number, or a number too large for int, makes stoi throw, which ends in the
  // same message through `used` = 0. A minus sign passes; ranges are left to the callers.
  int Number(const std::string& name, std::optional<int> fallback = std::nullopt) const {
    auto it = options.find(name);
    if (it == options.end()) {
      if (fallback) return *fallback;
      throw std::runtime_error(name + " is required");
    }
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(it->second, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != it->second.size())
      throw std::runtime_error(name + " needs a number, not '" + it->second + "'");
    return value;
  }
};

// Sorts the arguments from index `first` on into positional words and options. Option names are
// not checked against the command here: an option the command never asks for is stored and stays
// without effect.
Arguments parse_arguments(int argc, char** argv, int first) {
  // An option that takes no value must be listed here. Left out, it would swallow the argument
  // after it as its value, or fail with "needs a value" at the end of the line.
  static const char* const flags[] = {"--local", "--pty",       "--fairy",
                                      "--rip",   "--no-module", "--brief"};
  Arguments arguments;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with("--")) {
      arguments.positional.push_back(arg);
      continue;
    }
    bool is_flag = false;
    for (const char* flag : flags)
      is_flag = is_flag || arg == flag;
    if (is_flag) {
      arguments.options[arg] = "";
      continue;
    }
    if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
    // The next argument is taken whatever it looks like, and `++i` steps over it so that it is not
    // read again as a word or an option. `--node --player 2` therefore gives --node the value
    // "--player", which Number then refuses.
    arguments.options[arg] = argv[++i];
  }
  return arguments;
}

// `what` is the word's name in the help text, used in the error alone.
std::string need_positional(const Arguments& arguments, std::size_t index, const char* what) {
  if (arguments.positional.size() <= index)
    throw std::runtime_error(std::string(what) + " is missing");
  return arguments.positional[index];
}

// Looks beside the running executable, found through Linux's /proc, so the result does not depend
// on the current directory or PATH. A failed lookup and a missing file both give an empty string,
// which command_create turns into an error.
std::string default_module_program() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  std::filesystem::path module = self.parent_path() / "murkhol3";
  return std::filesystem::exists(module) ? module.string() : "";
}

int command_create(const Arguments& arguments) {
  // The directory is made absolute because it goes into the module's command line in 3RDPARTY.DAT,
  // and a later run may start from another current directory. The module's program below is made
  // absolute for the same reason.
  std::string dir = std::filesystem::absolute(need_positional(arguments, 0, "DIR")).string();
  std::string players_file = arguments.Get("--players");
  if (players_file.empty()) throw std::runtime_error("--players FILE is required");
  // A setup file describes at most LORD's 150 players in a few lines each.
  constexpr std::size_t Setup_File_Limit = std::size_t{1} << 20;
  Lord_Setup setup = Parse_Lord_Setup(Read_File(players_file, Setup_File_Limit), players_file);
  Create_Options options;
  if (!arguments.Has("--no-module")) {
    // With --no-module this block is skipped and module_program stays empty, which is how
    // Create_Lord_Dir knows to write no entry.
    options.module_program = arguments.Get("--module", default_module_program());
    if (options.module_program.empty())
      throw std::runtime_error("no murkhol3 beside lordsim: give --module PROGRAM or --no-module");
    options.module_program = std::filesystem::absolute(options.module_program).string();
  }
  Create_Lord_Dir(dir, setup, options);
  std::cout << "lordsim: made LORD directory " << dir << " with " << setup.players.size()
            << " players" << (options.module_program.empty() ? "" : ", module entry ")
            << options.module_program << "\n";
  return 0;
}

int command_config(const Arguments& arguments) {
  std::string module_dir = std::filesystem::absolute(need_positional(arguments, 0, "MODULE_DIR"));
  std::string lord = arguments.Get("--lord");
  if (lord.empty()) throw std::runtime_error("--lord DIR is required");
  // Both directories are stored in the configuration as absolute paths. The defaults come first,
  // and the lines below pass each default back as the fallback, so an option that was not given
  // leaves its field as it was.
  Igm_Config config = Default_Module_Config(module_dir, std::filesystem::absolute(lord).string());
  config.Visits_Per_Day = arguments.Number("--visits", config.Visits_Per_Day);
  config.Wishes_Per_Day = arguments.Number("--wishes", config.Wishes_Per_Day);
  config.Sysop_Name = arguments.Get("--sysop", config.Sysop_Name);
  config.Sysop_Lord_Name = arguments.Get("--sysop-lord", config.Sysop_Lord_Name);
  config.Bbs_Name = arguments.Get("--bbs", config.Bbs_Name);
  Write_Module_Config(module_dir, config);
  std::cout << "lordsim: wrote " << Add_Backslash(module_dir) << "MURKHOL3.DAT\n";
  return 0;
}

// Turns the connection, time and mode options into the settings Make_Info works from. Whatever is
// not given keeps the default of Info_Options, so no connection option at all means Local.
Info_Options info_options(const Arguments& arguments) {
  Info_Options options;
  // Has returns bool, so the sum is the number of connection options given. More than one is
  // refused, as the checks below would otherwise silently let a later one win.
  int chosen = arguments.Has("--local") + arguments.Has("--pty") + arguments.Has("--socket") +
               arguments.Has("--listen");
  if (chosen > 1) throw std::runtime_error("give one of --local, --pty, --socket, --listen");
  if (arguments.Has("--pty")) options.connection = Connection::Pty;
  // --listen also means a socket, but there is no descriptor yet: socket_fd stays -1 until
  // run_module has accepted the caller and fills it in.
  if (arguments.Has("--socket") || arguments.Has("--listen")) {
    options.connection = Connection::Socket;
    if (arguments.Has("--socket")) options.socket_fd = arguments.Number("--socket");
  }
  options.minutes_left = arguments.Number("--minutes", options.minutes_left);
  options.fairy = arguments.Has("--fairy");
  options.rip = arguments.Has("--rip");
  return options;
}

int command_info(const Arguments& arguments) {
  std::string dir = need_positional(arguments, 0, "DIR");
  // The descriptor number belongs in the INFO file, and this command neither waits for a caller
  // nor starts a program that could inherit one, so --listen has nothing to offer here.
  if (arguments.Has("--listen")) throw std::runtime_error("info takes --socket FD, not --listen");
  Info_Drop info = Write_Info(dir, arguments.Number("--node"), arguments.Number("--player"),
                              info_options(arguments));
  std::cout << Format_Info_Drop(info, info.Minutes_Left);
  return 0;
}

// Puts this terminal in raw mode while the module has a pseudo-terminal of its own.
class Raw_Terminal {
 public:
  // When `fd` is not a terminal, such as a pipe from a test, nothing is changed and active_ stays
  // false. Raw mode passes keys on at once and without local echo, and Ctrl-C arrives as a byte
  // for the module instead of a signal that would end lordsim.
  explicit Raw_Terminal(int fd) : fd_(fd) {
    if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    ::cfmakeraw(&raw);
    active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  // Restores the saved settings only if the constructor changed them. Being a destructor, it also
  // runs when the relay loop is left by an exception.
  ~Raw_Terminal() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  // A copy would restore the terminal a second time, at the end of its own life, so copying is
  // ruled out.
  Raw_Terminal(const Raw_Terminal&) = delete;
  Raw_Terminal& operator=(const Raw_Terminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// A write to a terminal or pipe may take just part of the data, so this goes on from where the
// last write stopped until all is out. An interrupted write is tried again; any other failure
// gives false, with part of the data perhaps already written.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Runs the program on a new pseudo-terminal and copies bytes both ways between it and this
// terminal until the program's side closes, then returns its exit code.
int run_on_pty(const std::vector<std::string>& argv) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty: " + std::string(std::strerror(errno)));
  Launch launch;
  launch.argv = argv;
  launch.fds[0] = launch.fds[1] = launch.fds[2] = slave;
  launch.controlling_tty = true;
  // The slave is closed here right after the start, since the child has its own copies. If this
  // process kept it open, the read on the master would never report the end and the loop below
  // would wait forever.
  pid_t pid = Start_Program(launch);
  ::close(slave);
  {
    // The enclosing block ends raw mode before the wait and before any results are printed, as
    // plain "\n" line ends would come out as a staircase on a raw terminal.
    Raw_Terminal raw(STDIN_FILENO);
    bool input_open = true;
    char buffer[4096];
    for (;;) {
      // After input has ended its event mask is 0, so waiting data on standard input is no longer
      // asked for, while the master is still watched.
      pollfd fds[2] = {{master, POLLIN, 0},
                       {STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // A hangup can arrive while output is still queued, so it leads to a read like ordinary data
      // does. The loop ends when that read has nothing more to give, not at the first sign of the
      // hangup, and the module's last screen is kept.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the module closed its terminal (EIO): it has ended
        write_all(STDOUT_FILENO, buffer, static_cast<std::size_t>(n));
      }
      // The end of standard input stops only this direction. The module may go on printing, so the
      // loop runs until the master closes.
      if (input_open && (fds[1].revents & (POLLIN | POLLHUP))) {
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
          input_open = false;
        else
          write_all(master, buffer, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(master);
  // The master is closed before this wait. If the module is somehow still running, that hangs up
  // its controlling terminal instead of leaving it blocked on a terminal nobody reads.
  return Wait_Program(pid);
}

// Waits for a single connection and returns its descriptor, which the caller must close. The
// listener is gone by then, so a second connection is not taken up.
int accept_one(int port) {
  // Close-on-exec keeps the listener itself out of started programs. The accepted socket does not
  // get this flag, since the module has to inherit it.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  // Lets the port be bound again at once after an earlier run, whose closed connection may still
  // linger in the system's tables.
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0) {
    // errno is saved before the close, which may overwrite it, so that the message tells why bind
    // or listen failed.
    int error = errno;
    ::close(listener);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(error));
  }
  // Printed after listen has succeeded and flushed by endl, so a script that waits for this line
  // can connect as soon as it sees it.
  std::cout << "lordsim: waiting for a telnet connection on 127.0.0.1:" << port << std::endl;
  int caller;
  // A signal can interrupt the wait without a caller having come; that is no failure, so accept is
  // called again.
  do {
    caller = ::accept(listener, nullptr, nullptr);
  } while (caller < 0 && errno == EINTR);
  int error = errno;
  ::close(listener);
  if (caller < 0) throw std::runtime_error("accept: " + std::string(std::strerror(error)));
  return caller;
}

// Reads the files anew from `dir`, so what is printed is what the module left on disk and not what
// was written before the run.
void print_results(const std::string& dir, int node, int player, int code, bool brief) {
  std::cout << "\r\nlordsim: the module ended with exit code " << code << "\n";
  // The empty branch is needed: with --brief it skips both the INFO listing and the "is gone"
  // message, which would be wrong for a file nobody looked for.
  if (brief) {
  } else if (std::optional<Info_Drop> info = Read_Info(dir, node)) {
    std::cout << "--- INFO." << node << " as LORD reads it back\n"
              << Format_Info_Drop(*info, info->Minutes_Left);
  } else {
    std::cout << "--- INFO." << node << " is gone\n";
  }
  if (!brief) {
    Lord_Player record = Read_Player(dir, player);
    std::cout << "--- PLAYER.DAT record " << player << "\n"
              << Describe_Record(record.Bytes(), Lord_Player::Fields);
  }
  // Reported with --brief too. Without an OUT file nothing is printed here.
  if (std::optional<Out_File> out = Read_Out_File(dir, player)) {
    std::cout << "--- OUT." << player << ": " << out->status << "\n";
    if (out->command)
      std::cout << "At the player's next logon LORD runs: " << *out->command << "\n"
                << "  (lordsim logon " << dir << " --node " << node << " --player " << player
                << ")\n";
    else
      std::cout << "No command in it: the player is back in LORD.\n";
  }
}

// Writes INFO.<node>, runs `command_line` for the connection asked for, prints what came back.
int run_module(const Arguments& arguments, const std::string& dir,
               const std::string& command_line) {
  // Numbers and connection options are read first, so a mistake in them ends the run before it
  // waits for a caller or touches INFO.
  const int node = arguments.Number("--node");
  const int player = arguments.Number("--player");
  Info_Options options = info_options(arguments);
  int caller = -1;
  // The caller must be accepted before Write_Info, because the descriptor's number is written into
  // the INFO file. Accepting later would leave -1 there.
  if (arguments.Has("--listen")) {
    caller = accept_one(arguments.Number("--listen"));
    options.socket_fd = caller;
  }
  Write_Info(dir, node, player, options);
  std::vector<std::string> argv = Command_Argv(command_line, node);
  std::cout << "lordsim: running";
  for (const std::string& arg : argv)
    std::cout << ' ' << arg;
  // endl flushes this line before the module starts writing to the same output. Left in the
  // buffer, it could appear after the module's own text.
  std::cout << std::endl;

  int code;
  if (options.connection == Connection::Pty) {
    code = run_on_pty(argv);
  } else {
    Launch launch;
    launch.argv = argv;
    // The descriptor has to be named in `inherit` to stay open in the module under the number INFO
    // gives. A local run uses the default descriptors 0, 1 and 2 and needs nothing more.
    if (options.connection == Connection::Socket) launch.inherit.push_back(options.socket_fd);
    code = Wait_Program(Start_Program(launch));
  }
  // `caller` is set for --listen alone. A descriptor given with --socket belongs to whoever
  // started lordsim and is left open.
  if (caller >= 0) ::close(caller);
  print_results(dir, node, player, code, arguments.Has("--brief"));
  // The result is 0 however the module ended; its exit code is in the printed text. Failures of
  // lordsim itself arrive in main as exceptions.
  return 0;
}

int command_play(const Arguments& arguments) {
  std::string dir = need_positional(arguments, 0, "DIR");
  // The command comes from the directory's 3RDPARTY.DAT and not from an option, so an entry edited
  // by hand is what gets run.
  std::optional<Third_Party_Entry> entry = Module_Entry(dir);
  if (!entry) throw std::runtime_error(dir + ": 3RDPARTY.DAT has no Murkhollow entry");
  return run_module(arguments, dir, entry->command);
}

int command_logon(const Arguments& arguments) {
  std::string dir = need_positional(arguments, 0, "DIR");
  const int player = arguments.Number("--player");
  std::optional<Out_File> out = Read_Out_File(dir, player);
  // A missing OUT file, a missing or blank second line and QUIT all come here. That is an ordinary
  // logon, so it counts as success and INFO is not written.
  if (!out || !out->command) {
    std::cout << "lordsim: no OUT." << player
              << " command to follow; LORD goes on to its own menus.\n";
    return 0;
  }
  return run_module(arguments, dir, *out->command);
}

int command_show(const Arguments& arguments) {
  std::string dir = need_positional(arguments, 0, "DIR");
  int player = std::stoi(need_positional(arguments, 1, "P"));
  // The two checks above guarantee two positional words, so `begin() + 2` is at most the end. With
  // no field names the list is empty, and Describe_Record then prints all fields.
  std::vector<std::string> names(arguments.positional.begin() + 2, arguments.positional.end());
  std::cout << Describe_Record(Read_Player(dir, player).Bytes(), Lord_Player::Fields, names);
  return 0;
}

int command_show_db(const Arguments& arguments) {
  std::string path = need_positional(arguments, 0, "PATH");
  if (std::filesystem::is_directory(path)) path = Add_Backslash(path) + "MURKPLAY.DAT";
  // A missing file gives no records: without an index nothing is printed, and with one the range
  // check below reports 0 records.
  std::vector<Player_Record> records = Read_Module_Records(path);
  std::vector<std::string> names;
  // Unset means all records. Indexes start at 0, so with 3 records 2 is the last one allowed and 3
  // is an error.
  std::optional<std::size_t> only;
  if (arguments.positional.size() > 1) {
    only = std::stoul(arguments.positional[1]);
    names.assign(arguments.positional.begin() + 2, arguments.positional.end());
    if (*only >= records.size())
      throw std::runtime_error(path + " holds " + std::to_string(records.size()) +
                               " records; there is no record " + std::to_string(*only));
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (only && i != *only) continue;
    // The heading separates records in a full listing. A single record is printed without it, as
    // bare field lines.
    if (!only) std::cout << "[record " << i << "]\n";
    std::cout << Describe_Record(records[i].Bytes(), Player_Record::Fields, names);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The exit codes are 0 for a command that worked or for requested help, 1 for an error thrown on
  // the way, and 2 for a missing or unknown command.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::cout << Help;
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  // Parsing is inside the try as well, so a malformed option is reported in the same one-line form
  // as a failure in a command.
  try {
    Arguments arguments = parse_arguments(argc, argv, 2);
    if (command == "create") return command_create(arguments);
    if (command == "config") return command_config(arguments);
    if (command == "info") return command_info(arguments);
    if (command == "play") return command_play(arguments);
    if (command == "logon") return command_logon(arguments);
    if (command == "show") return command_show(arguments);
    if (command == "show-db") return command_show_db(arguments);
    std::cerr << "lordsim: unknown command '" << command << "' (see lordsim --help)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "lordsim: " << error.what() << "\n";
    return 1;
  }
}
