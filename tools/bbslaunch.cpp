// bbslaunch: a small BBS on a loopback port. Each caller who telnets in is put through to the
// Murkhollow module the way a BBS running LORD does it, on a socket handed down or on a
// pseudo-terminal. For tests and demos; see `bbslaunch --help`.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/info_drop.hpp"
#include "common/lord_player.hpp"
#include "platform/files.hpp"
#include "platform/signals.hpp"
#include "standin/lord_dir.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/telnet.hpp"

namespace {

using namespace murk;
using namespace murk::standin;
using Steady = std::chrono::steady_clock;

// Runs a loopback telnet host from one thread: a poll loop accepts callers, starts a module
// process for each and follows both until they are finished. Each connection is a Call that moves
// from Door through Flushing to Draining, or is dropped early after a hang-up. In pty mode bytes
// pass through two per-call buffers with telnet handling between them; in socket mode the module
// uses the socket itself and the loop watches for hang-ups and process ends. Launcher owns the
// calls, and handlers work on references to them, so the list is changed outside the event
// dispatch. A module must be reaped before its Call can go.
constexpr const char* Help =
    R"(bbslaunch - a BBS on a loopback port that puts callers through to the Murkhollow module

Usage:
  bbslaunch LORD_DIR [--mode socket|pty] [--player P[,P...]] [--port N] [--connections N]
                     [--first-node N] [--nodes N] [--minutes M] [--fairy] [--rip] [--keep-info]

Listens for telnet callers on 127.0.0.1 and prints "bbslaunch: listening on 127.0.0.1:PORT".
For each caller it does what a BBS running LORD does when the player picks Murkhollow from
LORD's Other Places menu: it takes the lowest free node, writes INFO.<node> in LORD_DIR for the
player, and runs the module's command line from LORD_DIR's 3RDPARTY.DAT (every * becomes the node
number; split on blanks, no shell). When the player's OUT.<player> holds a command (the player
went to sleep in the Lair's inn), that command runs instead, as at the player's LORD logon. When
the module ends, the caller is told so and disconnected.

Modes:
  --mode socket   (default) the module inherits the caller's socket: INFO line 9 (comm port) is
                  1 and line 11 holds the socket's descriptor number; the module speaks telnet
                  itself. Its standard input is /dev/null, its standard output and error are
                  bbslaunch's standard error.
  --mode pty      the module runs on a pseudo-terminal of 80 x 25 that is its controlling
                  terminal (INFO line 9 is 1, line 11 the baud rate, as LORD writes them), and
                  bbslaunch is the telnet server: it offers WILL ECHO, WILL SGA and WILL BINARY,
                  takes negotiation out of the caller's bytes, passes CR NUL and CR LF on as CR,
                  doubles 0xFF towards the caller, and relays between the socket and the terminal.

Options:
  --player LIST     the LORD player (record index in PLAYER.DAT) of each connection in turn:
                    one number, or a rotation such as 0,2,1 (default 0)
  --port N          the TCP port; 0 (the default) takes any free one
  --connections N   exit once N connections have been taken and all of them have ended
                    (default 0: run until SIGINT or SIGTERM)
  --first-node N    the lowest node number (default 1)
  --nodes N         callers at once (default 8); one more is told that all nodes are busy
  --minutes M       minutes left on INFO line 5 (default 60)
  --fairy, --rip    INFO lines 4 and 3 say YES
  --keep-info       leave each INFO.<node> in LORD_DIR once the module has ended (it is read
                    back, for the minutes left, and then removed, so a trial on a real LORD
                    directory leaves nothing behind)

Hang-ups are handled as a BBS handles them: on a pseudo-terminal bbslaunch closes the terminal,
which sends the module SIGHUP; on a socket it sends SIGHUP itself. A module still running 5
seconds later gets SIGTERM, and SIGKILL 5 seconds after that. SIGINT or SIGTERM stops bbslaunch:
it hangs up every caller the same way and waits for the modules to end.

The environment is passed on to the module (MURK_DELAY_SCALE, MURK_SEED, MURK_DATE, ...).
Exit code: 0 when done or stopped, 1 when it cannot start (bad LORD directory, port in use),
2 for a wrong command line.
)";

// A threshold for reading more, not a hard cap: a side is read while its buffer is below this, so
// one more read of up to 4096 bytes, doubled at worst by telnet escaping, can land on top.
constexpr std::size_t Buffer_Limit = 64 * 1024;
constexpr auto Hang_Up_Grace = std::chrono::seconds(5);
// Given once to sending the last output and again, from the start, to waiting for the caller to
// close, so a slow caller can hold the node for about twice this.
constexpr auto Linger = std::chrono::seconds(3);

// A type of its own so that main can tell a wrong command line (exit code 2) from a failure to
// start (exit code 1).
class Usage_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Mode { Socket, Pty };

struct Options {
  // Absolute and ending in a separator once parsed, because file names are appended to it
  // directly.
  std::string lord_dir;
  Mode mode = Mode::Socket;
  // Must not be empty: accept_caller takes the rotation modulo its size. The parser clears it and
  // then adds at least one number or throws.
  std::vector<int> players{0};
  int port = 0;
  int connections = 0;
  int first_node = 1;
  int nodes = 8;
  int minutes = 60;
  bool fairy = false;
  bool rip = false;
  bool keep_info = false;
};

// Accepts the text only when the whole of it is a number within low and high, both included. "12x"
// fails because stol stops after 2 of 3 characters.
int parse_number(const std::string& option, const std::string& text, int low, int high) {
  std::size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    // Empty, non-numeric and overflowing text all end up here, and the zero makes the check below
    // reject them with the same message as a range error. For empty text the size comparison alone
    // would pass, as 0 equals 0.
    used = 0;
  }
  if (used == 0 || used != text.size() || value < low || value > high)
    throw Usage_Error(option + " needs a number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not '" + text + "'");
  return static_cast<int>(value);
}

// Flags without a value are dealt with first; whatever else starts with "--" takes the next
// argument as its value, even one that itself starts with "--". A repeated option overrides the
// earlier one.
Options parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fairy") {
      options.fairy = true;
      continue;
    }
    if (arg == "--rip") {
      options.rip = true;
      continue;
    }
    if (arg == "--keep-info") {
      options.keep_info = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) throw Usage_Error(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--mode") {
      if (value == "socket")
        options.mode = Mode::Socket;
      else if (value == "pty")
        options.mode = Mode::Pty;
      else
        throw Usage_Error("--mode is socket or pty, not '" + value + "'");
    } else if (arg == "--player") {
      // Drops the default player, or an earlier --player list, so that the new list replaces it.
      options.players.clear();
      std::string_view rest = value;
      for (;;) {
        const std::size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes the whole rest, which is the last
        // number. "0,2,1" gives 0, 2 and 1; a trailing comma leaves an empty piece, which
        // parse_number refuses.
        options.players.push_back(
            parse_number("--player", std::string(rest.substr(0, comma)), 0, 255));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    } else if (arg == "--port") {
      options.port = parse_number(arg, value, 0, 65535);
    } else if (arg == "--connections") {
      options.connections = parse_number(arg, value, 0, 1000000);
    } else if (arg == "--first-node") {
      options.first_node = parse_number(arg, value, 1, 999);
    } else if (arg == "--nodes") {
      options.nodes = parse_number(arg, value, 1, 999);
    } else if (arg == "--minutes") {
      options.minutes = parse_number(arg, value, 0, 65535);
    } else {
      throw Usage_Error("unknown option " + arg);
    }
  }
  if (positional.size() != 1) throw Usage_Error("give one LORD directory");
  // The highest node is first + count - 1: 992 with the default 8 nodes reaches 999 and passes,
  // 993 would reach 1000 and is refused.
  if (options.first_node + options.nodes - 1 > 999)
    throw Usage_Error("node numbers go up to 999 (LORD's limit)");
  // Made absolute here, so the path no longer depends on the working directory.
  options.lord_dir = Add_Backslash(std::filesystem::absolute(positional[0]).string());
  return options;
}

void log_line(const std::string& line) {
  // endl flushes each line, so a script reading this output through a pipe sees the port as soon
  // as it is announced.
  std::cout << "bbslaunch: " << line << std::endl;
}

std::string error_text(int error) {
  return std::strerror(error);
}

// Sole owner of a descriptor, with -1 for none. It can be moved but not copied, so a descriptor is
// not closed twice, which could hit an unrelated one that had been given the same number.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    // Without this check a self-move would close the descriptor and keep -1.
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Gives up ownership without closing; the caller of this method must now close the descriptor.
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

Fd listen_on_loopback(int port) {
  // Close-on-exec keeps the port out of the modules. Non-blocking matters because a caller may
  // vanish between poll and accept, and a blocking accept would then stall every other call.
  Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.open()) throw std::runtime_error("socket: " + error_text(errno));
  // Lets a restarted launcher bind the same port while old connections still sit in TIME_WAIT.
  int yes = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 16) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             error_text(errno));
  return listener;
}

// Asks the kernel for the port, since with --port 0 the number is chosen at bind time and the
// option still says 0.
int bound_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("getsockname: " + error_text(errno));
  return ntohs(address.sin_port);
}

std::string peer_name(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // Fails when the caller has already gone; the name is only for the log, so the call carries on
  // with "?".
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "?";
  char text[INET_ADDRSTRLEN] = "?";
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// The module's standard descriptors in socket mode: nothing to read, and its messages (a run-time
// error, say) in the host's log.
struct Door_Stdio {
  Fd null_input;  // also the output when bbslaunch has no standard error
  // A borrowed number, not an owned one: either descriptor 2 or the one held by null_input, so
  // this struct must outlive the launches that use it.
  int output = STDERR_FILENO;
};

Door_Stdio make_door_stdio() {
  Door_Stdio stdio;
  // Opened for reading and writing because it may have to serve as the output as well.
  stdio.null_input = Fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!stdio.null_input.open()) throw std::runtime_error("/dev/null: " + error_text(errno));
  // F_GETFD fails on a closed descriptor, which makes it a test for a missing standard error that
  // has no side effects.
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) stdio.output = stdio.null_input.get();
  return stdio;
}

std::string signal_name(int number) {
  // Returns the name without its prefix, "TERM" for SIGTERM, and null for numbers it has no name
  // for, which are then shown as, say, "signal 40".
  const char* name = ::sigabbrev_np(number);
  return name ? std::string("SIG") + name : "signal " + std::to_string(number);
}

// One connection, from accept until both its socket and its pid_fd are closed. A refused caller
// gets a Call too, with node 0 and no module, so that the busy message goes through the same flush
// and drain steps.
struct Call {
  int node = 0;
  int player = 0;
  Fd caller;
  Fd master;  // pty mode: our side of the module's terminal
  // Open from a successful start until the process has been reaped, so it also tells whether pid
  // may still be signalled.
  Fd pid_fd;  // readable once the module has ended
  pid_t pid = -1;

  // States only move forward. The start value Door also covers the short time before the module is
  // started; finish moves a call on to Flushing, and flush_to_caller to Draining once the buffer
  // is empty.
  enum class State {
    Door,      // the module runs (or is being ended)
    Flushing,  // the module has ended; what is left for the caller goes out
    Draining,  // our side is shut; waiting for the caller to close theirs
  } state = State::Door;

  // Pty mode: the telnet server and the relay buffers.
  Telnet_Parser telnet;
  // Kept between reads, because the CR may end one packet and its NUL or LF begin the next.
  bool after_cr = false;
  // Bytes ready for the wire: module output is already escaped and telnet replies are added as
  // they are. In socket mode it stays empty until the closing message, as the module writes to the
  // socket itself.
  std::string to_caller;
  std::string to_door;

  bool terminal_closed = false;  // the module has let go of its side of the terminal
  // Set once the caller is gone or is being cut off while the module may still run. From then on
  // module output is discarded and the socket is no longer polled.
  bool hung_up = false;
  int signals_sent = 0;                   // after a hang-up: 1 SIGTERM, 2 SIGKILL
  std::optional<Steady::time_point> due;  // the next escalation, or the end of lingering
};

class Launcher {
 public:
  Launcher(Options options, Signal_Watch& signals)
      : options_(std::move(options)), signals_(signals), door_stdio_(make_door_stdio()) {}

  int Run() {
    // Done before listening, so a wrong directory fails without the "listening" line ever being
    // printed.
    check_lord_dir();
    listener_ = listen_on_loopback(options_.port);
    log_line("listening on 127.0.0.1:" + std::to_string(bound_port(listener_.get())) + " (" +
             (options_.mode == Mode::Socket ? "socket" : "pty") + " mode, nodes " +
             std::to_string(options_.first_node) + "-" +
             std::to_string(options_.first_node + options_.nodes - 1) + ")");
    for (;;) {
      // Closing the listener is what ends the run: the loop stops when there is no listener and no
      // call is left. A stop signal closes it too and so takes the same way out.
      if (listener_.open() && options_.connections > 0 && accepted_ >= options_.connections)
        listener_.reset();
      if (!listener_.open() && connections_.empty()) break;
      wait_and_serve();
    }
    log_line("served " + std::to_string(accepted_) +
             (accepted_ == 1 ? " connection" : " connections") + "; exiting");
    return 0;
  }

 private:
  void check_lord_dir() const {
    if (!File_Exists(options_.lord_dir + "PLAYER.DAT"))
      throw std::runtime_error(options_.lord_dir + " holds no PLAYER.DAT: not a LORD directory");
    if (!Module_Entry(options_.lord_dir))
      throw std::runtime_error(options_.lord_dir + "3RDPARTY.DAT has no Murkhollow entry");
  }

  // One round of the loop: build the poll set from the present state of the calls, wait, dispatch
  // events, run timers, drop finished calls, then accept. Owners hold indexes into connections_,
  // so nothing may be added or erased there until the dispatch is over.
  void wait_and_serve() {
    enum class What { Signals, Listener, Caller, Master, Door_End };
    struct Owner {
      What what;
      std::size_t call = 0;
    };
    std::vector<pollfd> fds;
    std::vector<Owner> owners;  // what each entry of `fds` belongs to
    auto add = [&](int fd, short events, Owner owner) {
      fds.push_back({fd, events, 0});
      owners.push_back(owner);
    };
    add(signals_.Fd(), POLLIN, {What::Signals});
    if (listener_.open()) add(listener_.get(), POLLIN, {What::Listener});
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      const Call& c = *connections_[i];
      short caller_events = 0;
      if (c.state == Call::State::Door) {
        // Listed ahead of the call's terminal and socket, so when several are ready in one round
        // the module's end is handled first; on_door_end therefore collects remaining output
        // itself.
        if (c.pid_fd.open()) add(c.pid_fd.get(), POLLIN, {What::Door_End, i});
        if (c.master.open() && !c.terminal_closed) {
          short master_events = 0;
          // Back-pressure: when the caller reads slowly the terminal is left unread, its kernel
          // buffer fills and the module's writes have to wait, instead of this buffer growing
          // without bound.
          if (c.to_caller.size() < Buffer_Limit) master_events |= POLLIN;
          // Asked for only with bytes pending; a terminal with room is writable all the time and
          // poll would return at once, over and over.
          if (!c.to_door.empty()) master_events |= POLLOUT;
          add(c.master.get(), master_events, {What::Master, i});
        }
        // After a hang-up the socket would report its closed state on every poll and the loop
        // would spin, so it is left out until the module has ended.
        if (!c.hung_up) {
          if (options_.mode == Mode::Pty) {
            if (c.to_door.size() < Buffer_Limit) caller_events |= POLLIN;
          } else {
            // The module reads the socket; a hang-up is all we look for.
            caller_events |= POLLRDHUP;
          }
        }
      } else if (c.state == Call::State::Draining) {
        caller_events |= POLLIN;
      }
      if (!c.to_caller.empty() && !c.hung_up) caller_events |= POLLOUT;
      if (c.caller.open() && (caller_events != 0 || c.state == Call::State::Flushing))
        add(c.caller.get(), caller_events, {What::Caller, i});
    }

    int timeout = -1;
    const Steady::time_point now = Steady::now();
    for (const auto& c : connections_) {
      if (!c->due) continue;
      // Rounded up, since 0.4 ms cut down to 0 would make poll return again and again until the
      // time came. A time already past is clamped to 0, and with no due time at all the timeout
      // stays -1, which waits for events alone.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*c->due - now).count();
      const int ms = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
      timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }

    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      // A signal interrupted the wait; Run simply starts another round with a fresh poll set.
      if (errno == EINTR) return;
      throw std::runtime_error("poll: " + error_text(errno));
    }
    bool caller_waiting = false;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      // An earlier entry's handling may have closed this one's descriptor: then it is done.
      auto call = [&]() -> Call& { return *connections_[owners[k].call]; };
      switch (owners[k].what) {
        case What::Signals:
          on_signal();
          break;
        case What::Listener:
          // Only noted here: accepting now would add to connections_ in the middle of the
          // dispatch.
          caller_waiting = true;
          break;
        case What::Caller:
          if (call().caller.open()) on_caller(call(), fds[k].revents);
          break;
        case What::Master:
          if (call().master.open() && !call().terminal_closed) on_master(call(), fds[k].revents);
          break;
        case What::Door_End:
          if (call().pid_fd.open()) on_door_end(call());
          break;
      }
    }
    // After the events, so a module whose end was seen in this round has its timer replaced and is
    // not sent a needless signal.
    on_timers();
    // Both must be closed: a call whose socket is gone keeps its node while its module still runs,
    // because the INFO file and the node number are still in use.
    std::erase_if(connections_, [](const std::unique_ptr<Call>& c) {
      return !c->caller.open() && !c->pid_fd.open();
    });
    // Last, so a node whose caller has just gone is free for the next one.
    if (caller_waiting && listener_.open()) accept_caller();
  }

  void on_signal() {
    if (signals_.Take() != Signal_Watch::Event::Terminate) return;
    // A further stop signal changes nothing; the escalation towards the modules is already under
    // way.
    if (stopping_) return;
    stopping_ = true;
    listener_.reset();
    log_line("stopping: hanging up " + std::to_string(connections_.size()) +
             (connections_.size() == 1 ? " caller" : " callers"));
    for (auto& c : connections_) {
      // No module runs in these states, so closing the socket is enough for the call to be dropped
      // in this same round.
      if (c->state != Call::State::Door) {
        c->caller.reset();
        continue;
      }
      if (c->hung_up) continue;  // already on its way out
      // Cuts the connection itself, which a module holding the same socket also notices; a plain
      // close here would leave the module's copy open and the caller connected.
      if (c->caller.open()) ::shutdown(c->caller.get(), SHUT_RDWR);
      hang_up(*c);
    }
  }

  // Gives the lowest number no call holds, so with 1 and 3 taken it returns 2. Calls still saying
  // goodbye count as taken; refused ones hold 0, which lies below the range.
  std::optional<int> free_node() const {
    std::set<int> used;
    for (const auto& c : connections_)
      used.insert(c->node);
    for (int node = options_.first_node; node < options_.first_node + options_.nodes; ++node)
      if (!used.count(node)) return node;
    return std::nullopt;
  }

  // Takes one caller per round. Others stay in the listen queue, and poll reports the listener
  // again next time.
  void accept_caller() {
    // Left blocking on purpose of sharing: the non-blocking flag belongs to the open socket, which
    // the module would inherit with it. Our own sends and receives pass MSG_DONTWAIT instead.
    Fd caller(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!caller.open()) {
      // These errors mean that the caller left before being accepted or that a signal came in
      // between; neither is worth a log line.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
        log_line("accept: " + error_text(errno));
      return;
    }
    // The module's descriptors 0 to 2 are set apart for it, so the socket it inherits must not
    // sit there (bbslaunch may have been started with them closed).
    if (caller.get() <= STDERR_FILENO) {
      // Yields the lowest free descriptor from 3 upwards. The assignment below then closes the low
      // one.
      Fd moved(::fcntl(caller.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
      if (!moved.open()) {
        log_line("fcntl: " + error_text(errno));
        return;
      }
      caller = std::move(moved);
    }
    // Counts callers who are then refused or whose module fails to start, so they use up
    // --connections as well.
    ++accepted_;
    auto connection = std::make_unique<Call>();
    // The Call lives on the heap, so this reference stays good after the pointer is moved into the
    // list and when the list grows.
    Call& c = *connection;
    c.caller = std::move(caller);
    const std::string from = peer_name(c.caller.get());
    const std::optional<int> node = free_node();
    if (!node) {
      log_line("call from " + from + " refused: all nodes are busy");
      c.node = 0;
      finish(c, "\r\nAll nodes are busy. Please call back later.\r\n");
      connections_.push_back(std::move(connection));
      return;
    }
    c.node = *node;
    // With players 0,2,1 four calls in a row get 0, 2, 1 and 0. A refused caller has returned
    // before this and does not use up a turn.
    c.player = options_.players[rotation_++ % options_.players.size()];
    connections_.push_back(std::move(connection));
    log_line("node " + std::to_string(c.node) + ": call from " + from + " for player " +
             std::to_string(c.player));
    // A failed start concerns this caller alone: it is told the reason and let go, and the host
    // goes on serving the others.
    try {
      start_door(c);
    } catch (const std::exception& error) {
      log_line("node " + std::to_string(c.node) + ": " + error.what());
      c.pid_fd.reset();
      c.master.reset();
      finish(c,
             "\r\nSorry, this node cannot start the game: " + std::string(error.what()) + "\r\n");
    }
  }

  // Picks the command, prepares the descriptors for the mode, writes the INFO file and then starts
  // the process. Failures are thrown to accept_caller, which closes what was stored in the Call.
  void start_door(Call& c) {
    const std::string node_text = "node " + std::to_string(c.node);
    const Lord_Player record = Read_Player(options_.lord_dir, c.player);

    std::string command;
    // The command waiting in OUT goes first; an OUT file without one falls through to the
    // 3RDPARTY.DAT entry. Both are read afresh for each call, so the entry found at startup may be
    // gone by now and is checked again.
    if (std::optional<Out_File> out = Read_Out_File(options_.lord_dir, c.player);
        out && out->command) {
      command = *out->command;
      log_line(node_text + ": following OUT." + std::to_string(c.player) +
               ", as LORD does at the player's logon");
    } else if (std::optional<Third_Party_Entry> entry = Module_Entry(options_.lord_dir)) {
      command = entry->command;
    } else {
      throw std::runtime_error("3RDPARTY.DAT has no Murkhollow entry");
    }

    Info_Options info;
    info.minutes_left = options_.minutes;
    info.fairy = options_.fairy;
    info.rip = options_.rip;
    Launch launch;
    launch.argv = Command_Argv(command, c.node);
    // Closes our copy of the module's side when this method returns. If it stayed open here,
    // reading the master would not report that the module had let go of the terminal.
    Fd slave;
    if (options_.mode == Mode::Socket) {
      info.connection = Connection::Socket;
      // The module finds its socket by this number alone, so the same descriptor goes on the
      // inherit list below; it is close-on-exec and would otherwise vanish at the start of the
      // program.
      info.socket_fd = c.caller.get();
      launch.fds[0] = door_stdio_.null_input.get();
      launch.fds[1] = launch.fds[2] = door_stdio_.output;
      launch.inherit.push_back(c.caller.get());
    } else {
      info.connection = Connection::Pty;
      winsize size{};
      size.ws_col = 80;
      size.ws_row = 25;
      int master = -1;
      int slave_fd = -1;
      if (::openpty(&master, &slave_fd, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty: " + error_text(errno));
      // Both ends get owners straight away, so a later throw does not leak them.
      c.master = Fd(master);
      slave = Fd(slave_fd);
      // Neither end may leak into the modules of other nodes.
      ::fcntl(master, F_SETFD, FD_CLOEXEC);
      ::fcntl(slave_fd, F_SETFD, FD_CLOEXEC);
      ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
      // Sends small writes at once; echoed keystrokes would otherwise be held back to be joined
      // with later output.
      int yes = 1;
      ::setsockopt(c.caller.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      launch.fds[0] = launch.fds[1] = launch.fds[2] = slave_fd;
      launch.controlling_tty = true;
      // A telnet server makes its offers as soon as the caller is connected.
      c.to_caller = c.telnet.Start();
    }
    // Has to come before the start, since the module may look for its INFO file as soon as it
    // runs.
    Write_Info(options_.lord_dir, c.node, c.player, info);

    std::string shown;
    for (const std::string& arg : launch.argv)
      shown += " " + arg;
    if (options_.mode == Mode::Socket) {
      shown += " (socket " + std::to_string(c.caller.get()) + ", INFO line 11)";
    } else {
      const char* terminal = ::ptsname(c.master.get());
      shown += std::string(" (on ") + (terminal ? terminal : "a pseudo-terminal") + ")";
    }
    log_line(node_text + ": running" + shown + " for " + Strip_Codes(record.Name()));
    c.pid = Start_Program(launch);
    // Turns the process's end into a poll event, so one loop serves sockets, terminals and exits.
    // The child has not been reaped yet, so its number cannot have passed to another process.
    c.pid_fd = Fd(static_cast<int>(::syscall(SYS_pidfd_open, c.pid, 0)));
    if (!c.pid_fd.open()) {
      // Saved first, as the kill and the wait may overwrite errno. Without a pid_fd the end of the
      // module would go unnoticed, so it is killed and reaped here.
      const int error = errno;
      ::kill(c.pid, SIGKILL);
      Wait_Program(c.pid);
      throw std::runtime_error("pidfd_open: " + error_text(error));
    }
  }

  // Sends `message` (when the caller is still there), then closes our side politely.
  void finish(Call& c, const std::string& message) {
    if (c.hung_up) {
      c.caller.reset();
      return;
    }
    // Appended behind output still waiting, so the caller reads the module's last lines before
    // this message.
    c.to_caller += message;
    c.state = Call::State::Flushing;
    c.due = Steady::now() + Linger;
    flush_to_caller(c);
  }

  // Sends as much as the socket takes. A partial send keeps the remainder, and a full socket
  // leaves it for the next POLLOUT. A failed send counts as a hang-up, so callers of this method
  // must expect the Call to have changed state or lost its socket.
  void flush_to_caller(Call& c) {
    while (!c.to_caller.empty()) {
      // MSG_NOSIGNAL is essential: main puts SIGPIPE back to its default, so a plain send to a
      // closed connection would end the whole launcher.
      const ssize_t n = ::send(c.caller.get(), c.to_caller.data(), c.to_caller.size(),
                               MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) {
        caller_gone(c);
        return;
      }
      c.to_caller.erase(0, static_cast<std::size_t>(n));
    }
    if (c.state == Call::State::Flushing) {
      // Our side shut first, their side read to the end: the caller sees every byte we sent
      // (closing with unread input would reset the connection and could lose the last lines).
      ::shutdown(c.caller.get(), SHUT_WR);
      c.state = Call::State::Draining;
      c.due = Steady::now() + Linger;
    }
  }

  // With a module running the process must be ended first, so the Call stays; in the later states
  // closing the socket finishes it.
  void caller_gone(Call& c) {
    if (c.state == Call::State::Door) {
      log_line("node " + std::to_string(c.node) + ": the caller hung up");
      hang_up(c);
    } else {
      c.caller.reset();
    }
  }

  // Starts the end of a module whose caller is gone. The module has 5 seconds before on_timers
  // sends SIGTERM and 5 more before SIGKILL; the Call itself waits for on_door_end, which closes
  // the socket through finish.
  void hang_up(Call& c) {
    c.hung_up = true;
    // Nobody is left to read it, and pending bytes must not keep the call busy.
    c.to_caller.clear();
    if (!c.pid_fd.open()) {
      c.caller.reset();
      return;
    }
    if (options_.mode == Mode::Pty)
      c.master.reset();  // the kernel hangs up the module's terminal: SIGHUP
    else
      send_signal(c, SIGHUP);
    c.signals_sent = 0;
    c.due = Steady::now() + Hang_Up_Grace;
  }

  void send_signal(Call& c, int number) {
    // Both checks matter: kill with -1 would signal every process we may signal, and once the
    // child is reaped its number may belong to another one.
    if (c.pid > 0 && c.pid_fd.open()) {
      ::kill(c.pid, number);
      log_line("node " + std::to_string(c.node) + ": " + signal_name(number) + " sent");
    }
  }

  void on_caller(Call& c, short revents) {
    // The bytes belong to the module in this mode; reading here would steal its input.
    if (c.state == Call::State::Door && options_.mode == Mode::Socket) {
      if (revents & (POLLRDHUP | POLLHUP | POLLERR)) caller_gone(c);
      return;
    }
    if (revents & POLLOUT) flush_to_caller(c);
    // The flush may have met a dead connection and closed the socket.
    if (!c.caller.open()) return;
    if (c.state == Call::State::Flushing) {
      if (revents & (POLLHUP | POLLERR)) c.caller.reset();
      return;
    }
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buffer[4096];
    // Also tried on POLLHUP and POLLERR: bytes that arrived before the end are still delivered,
    // and the end itself shows as 0 or an error.
    const ssize_t n = ::recv(c.caller.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      caller_gone(c);
      return;
    }
    if (c.state == Call::State::Draining) return;  // read to the end, and dropped
    std::string data;
    std::string replies;
    // Separates keystrokes from negotiation. The replies are telnet commands, so they go out
    // unescaped; doubling their 0xFF bytes would turn them into data.
    c.telnet.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), data, replies);
    c.to_caller += replies;
    // Enter reaches the door as the CR a terminal sends, however the telnet client sent it.
    for (char byte : data) {
      // Drops a single NUL or LF right after a CR: CR LF becomes CR, CR LF LF becomes CR LF, and
      // an LF on its own passes through.
      if (c.after_cr && (byte == '\0' || byte == '\n')) {
        c.after_cr = false;
        continue;
      }
      c.after_cr = byte == '\r';
      c.to_door += byte;
    }
    // Both directions are tried at once rather than in the next round, which saves a poll for
    // nearly empty buffers.
    if (!c.to_caller.empty()) flush_to_caller(c);
    if (!c.to_door.empty()) write_to_door(c);
  }

  // The master is non-blocking, so a module that does not read its keys leaves them in to_door for
  // a later POLLOUT and does not stop the loop. The open check covers a hang-up that closed the
  // master just before.
  void write_to_door(Call& c) {
    while (c.master.open() && !c.to_door.empty()) {
      const ssize_t n = ::write(c.master.get(), c.to_door.data(), c.to_door.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) {
        c.to_door.clear();  // the module closed its terminal; its end follows
        return;
      }
      c.to_door.erase(0, static_cast<std::size_t>(n));
    }
  }

  // Reads what the module wrote; false once its terminal is closed on its side.
  bool read_from_door(Call& c) {
    char buffer[4096];
    const ssize_t n = ::read(c.master.get(), buffer, sizeof buffer);
    // True means that the terminal is still open, not that something was read.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) return false;  // EIO: every descriptor of the terminal's other side is closed
    // Escaping doubles each 0xFF, so the bytes 41 FF leave as 41 FF FF and the client does not
    // take the data for a command. Output after a hang-up is read and thrown away.
    if (!c.hung_up)
      c.to_caller += Telnet_Parser::Escape(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  void on_master(Call& c, short revents) {
    if (revents & POLLOUT) write_to_door(c);
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      if (!read_from_door(c)) {
        // The master stays open until the module has ended, so its session is not hung up
        // under it; it is no longer watched, as it would report the hang-up without end.
        c.terminal_closed = true;
        c.to_door.clear();
      }
      if (!c.to_caller.empty() && !c.hung_up) flush_to_caller(c);
    }
  }

  // Reaps the module, logs how it ended, reads INFO back, collects its last output and says
  // goodbye, in that order.
  void on_door_end(Call& c) {
    int status = 0;
    pid_t reaped;
    do {
      reaped = ::waitpid(c.pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    // Not ended yet: pid_fd stays open and poll will report it again.
    if (reaped == 0) return;
    c.pid_fd.reset();
    c.pid = -1;
    const std::string node_text = "node " + std::to_string(c.node);
    // A module that saw the caller hang up may end before our own look at the socket: the
    // hang-up is told before the end all the same.
    if (options_.mode == Mode::Socket && !c.hung_up && c.caller.open()) {
      pollfd look{c.caller.get(), POLLRDHUP, 0};
      if (::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        log_line(node_text + ": the caller hung up");
        // Makes finish below close the socket instead of sending a goodbye to nobody.
        c.hung_up = true;
      }
    }
    std::string ended = "ended";
    if (reaped > 0 && WIFEXITED(status))
      ended = "ended with exit code " + std::to_string(WEXITSTATUS(status));
    else if (reaped > 0 && WIFSIGNALED(status))
      ended = "was ended by " + signal_name(WTERMSIG(status));
    std::string minutes;
    // Has to happen before the file is removed below. An unreadable file only changes the log
    // line; the caller still gets a proper goodbye.
    try {
      if (std::optional<Info_Drop> back = Read_Info(options_.lord_dir, c.node))
        minutes = "; INFO." + std::to_string(c.node) + " gives " +
                  std::to_string(back->Minutes_Left) + " minutes left";
    } catch (const std::exception& error) {
      minutes = std::string("; INFO cannot be read back: ") + error.what();
    }
    log_line(node_text + ": the module " + ended + minutes);
    if (!options_.keep_info) {
      try {
        Delete_If_Present(options_.lord_dir + "INFO." + std::to_string(c.node));
      } catch (const std::exception& error) {
        log_line(node_text + ": " + error.what());
      }
    }

    if (c.master.open()) {
      // Normally stops when the terminal reports its far side closed. A process left behind by the
      // module could hold it open, so the count limits this to 1024 reads of 4096 bytes, 4 MiB at
      // most.
      for (int i = 0; i < 1024 && read_from_door(c); ++i) {
      }
      c.master.reset();
    }
    // Cancels any pending SIGTERM or SIGKILL; finish sets a new time if there is still a caller to
    // wait for.
    c.due.reset();
    finish(c, "\r\n\r\nBack in LORD on node " + std::to_string(c.node) + ". Goodbye!\r\n");
  }

  // A due time means different things by state: in Door it is the next signal to a module that
  // outlives its caller, afterwards the end of our patience with the caller.
  void on_timers() {
    const Steady::time_point now = Steady::now();
    for (auto& c : connections_) {
      if (!c->due || *c->due > now) continue;
      if (c->state != Call::State::Door) {
        c->caller.reset();  // the caller never read to the end; give up on them
        c->due.reset();
        continue;
      }
      // Counting from the hang-up: SIGTERM after 5 seconds, SIGKILL after 10, and after 15 the
      // timer is dropped, leaving only pid_fd to wait for.
      if (c->signals_sent < 2) {
        send_signal(*c, c->signals_sent == 0 ? SIGTERM : SIGKILL);
        ++c->signals_sent;
        c->due = now + Hang_Up_Grace;
      } else {
        c->due.reset();
      }
    }
  }

  Options options_;
  // Only borrowed: main creates the watch before the Launcher, so it is destroyed after it.
  Signal_Watch& signals_;
  Door_Stdio door_stdio_;
  Fd listener_;
  // Held by pointer so that a Call keeps its address while the vector grows or closes gaps.
  std::vector<std::unique_ptr<Call>> connections_;
  int accepted_ = 0;
  std::size_t rotation_ = 0;
  bool stopping_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Looked for ahead of the real parsing, so help is shown even when the rest of the command line
  // is wrong.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << Help;
      return 0;
    }
  }
  Options options;
  try {
    options = parse_options(argc, argv);
  } catch (const Usage_Error& error) {
    std::cerr << "bbslaunch: " << error.what() << " (see bbslaunch --help)\n";
    return 2;
  }
  try {
    Signal_Watch signals;
    // The watch ignores SIGPIPE for us, but ignored signals stay ignored across exec: the modules
    // must start with the disposition a BBS gives them. Our own writes never raise it.
    std::signal(SIGPIPE, SIG_DFL);
    Launcher launcher(std::move(options), signals);
    return launcher.Run();
  } catch (const std::exception& error) {
    std::cerr << "bbslaunch: " << error.what() << "\n";
    return 1;
  }
}
