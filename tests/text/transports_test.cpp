/*
 * Drives the Telnet parser with byte strings, and the socket and stdio transports over real TCP
 * connections, pipes, socket pairs and pseudo-terminals, sometimes with a Door on top. The helpers
 * hand out both ends of a connection as Owned_Fd values: the test plays the caller on one end
 * while the transport works on the other. Transports get bare descriptor numbers, so the Owned_Fd
 * values must outlive them. The later tests fill the output first, so that a send has to wait, and
 * then end that wait by a time limit, a signal or a slow reader.
 */
#include "text/transports.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <utility>

#include "platform/clock.hpp"
#include "text/door.hpp"
#include "text/program_end.hpp"
#include "text/telnet.hpp"

namespace murk {
namespace {

using T = Telnet_Parser;

// The braces pick the initializer-list constructor, so an option byte of zero is kept as data and
// doesn't end the string.
std::string command(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(T::Iac), static_cast<char>(verb), static_cast<char>(option)};
}
constexpr std::uint8_t Naws = 31, Terminal_Type = 24;

// A descriptor closed at the end of the test.
struct Owned_Fd {
  explicit Owned_Fd(int descriptor = -1) : fd(descriptor) {}
  // Leaves -1 in the source, so a descriptor has one owner and the moved-from object closes
  // nothing. Returning both ends in a pair depends on this.
  Owned_Fd(Owned_Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Owned_Fd& operator=(Owned_Fd&&) = delete;
  ~Owned_Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Closes early, so that the peer sees the connection end in mid-test. The -1 keeps the
  // destructor from closing a number the system may have given out again since.
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd;
};

// A loopback TCP connection: the door's end and the caller's.
std::pair<Owned_Fd, Owned_Fd> tcp_connection() {
  Owned_Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
  // The port stays zero, so the system picks a free one and tests running side by side don't
  // collide. getsockname then reads the chosen port back for connect.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (::bind(listener.fd, any, length) != 0 || ::listen(listener.fd, 1) != 0 ||
      ::getsockname(listener.fd, any, &length) != 0)
    throw std::runtime_error("loopback listener");
  Owned_Fd caller(::socket(AF_INET, SOCK_STREAM, 0));
  // Connecting before accepting works on one thread, because the kernel completes the connection
  // in the listen queue and accept finds it there.
  if (::connect(caller.fd, any, length) != 0) throw std::runtime_error("loopback connect");
  Owned_Fd door_end(::accept(listener.fd, nullptr, nullptr));
  return {std::move(door_end), std::move(caller)};
}

std::pair<Owned_Fd, Owned_Fd> make_pipe() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  return {Owned_Fd(fds[0]), Owned_Fd(fds[1])};
}

// Reads until `count` bytes came (or the peer closed, or a generous safety limit passed), then
// whatever else is already there.
std::string read_from(int fd, std::size_t count) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd watched{fd, POLLIN, 0};
    // Below `count` each wait lasts up to five seconds, from there on 50 ms. Surplus bytes
    // therefore land in the result too, and an equality check fails on them.
    if (::poll(&watched, 1, got.size() < count ? 5000 : 50) <= 0) break;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero is the end of the stream and a negative value an error. Both return what came so far,
    // and the comparison in the test shows what is lacking.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void write_all(int fd, std::string_view bytes) {
  // A failed ASSERT leaves only this helper, not the test that called it. One write is enough for
  // the short strings sent here.
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool is_blocking(int fd) {
  // A failed fcntl gives -1, which has every bit set, so a closed descriptor counts as not
  // blocking.
  return (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
}

TEST(Telnet_Parser, Separates_Data_From_Negotiation) {
  // The zero byte is built by count and character, since a literal holding just a zero would
  // convert to an empty string.
  const std::string nul(1, '\0'), iac = "\xff", sb = iac + "\xfa", se = iac + "\xf0";
  const struct {
    const char* name;
    // Each chunk is one Feed call on the same parser, so a command cut between two chunks checks
    // that the parser keeps its state from call to call.
    std::vector<std::string> chunks;  // as they arrive
    std::string data, replies;
  } cases[] = {
      {"plain", {"abc"}, "abc", ""},
      {"doubled 0xFF", {"a" + iac + iac + "b"}, "a" + iac + "b", ""},
      {"doubled 0xFF split", {"a" + iac, iac + "b"}, "a" + iac + "b", ""},
      {"answers to our offers",
       {command(T::Do, T::Echo) + command(T::Do, T::Suppress_Go_Ahead) + command(T::Do, T::Binary)},
       "",
       ""},
      {"command split in three", {iac, "\xfd", "\x01", "k"}, "k", ""},
      {"client may binary and SGA",
       {command(T::Will, T::Suppress_Go_Ahead) + command(T::Will, T::Binary) +
        command(T::Will, T::Suppress_Go_Ahead)},
       "",
       command(T::Do, T::Suppress_Go_Ahead) + command(T::Do, T::Binary)},
      {"unknown options refused once",
       {command(T::Will, Naws) + command(T::Will, Naws) + command(T::Do, Terminal_Type),
        command(T::Do, Terminal_Type)},
       "",
       command(T::Dont, Naws) + command(T::Wont, Terminal_Type)},
      {"client echo refused", {command(T::Will, T::Echo)}, "", command(T::Dont, T::Echo)},
      {"refused offer dropped, asked again",
       {command(T::Dont, T::Echo), command(T::Do, T::Echo)},
       "",
       command(T::Will, T::Echo)},
      {"echo turned off after agreeing",
       {command(T::Do, T::Echo) + command(T::Dont, T::Echo)},
       "",
       command(T::Wont, T::Echo)},
      {"client stops SGA",
       {command(T::Will, T::Suppress_Go_Ahead), command(T::Wont, T::Suppress_Go_Ahead)},
       "",
       command(T::Do, T::Suppress_Go_Ahead) + command(T::Dont, T::Suppress_Go_Ahead)},
      {"window size report", {sb + "\x1f" + nul + "P" + nul + "\x18" + se + "x"}, "x", ""},
      {"report with 0xFF inside, split",
       {sb + "\x18" + nul + "ab" + iac, iac + "cd" + iac, "\xf0z"},
       "z",
       ""},
      {"report without its end",
       {sb + "\x18x" + command(T::Will, Naws), "q"},
       "q",
       command(T::Dont, Naws)},
      {"line ends left alone", {"\r" + nul + "\r\n"}, "\r" + nul + "\r\n", ""},
      {"no-op and go-ahead", {"a" + iac + "\xf1" + "b" + iac + "\xf9"}, "ab", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Telnet_Parser parser;
    // Start makes the three offers, and the table builds on that: a Do for Echo then merely agrees
    // and gets no reply, but after a Dont the same Do is a new request and is answered with Will.
    EXPECT_EQ(parser.Start(), command(T::Will, T::Echo) + command(T::Will, T::Suppress_Go_Ahead) +
                                  command(T::Will, T::Binary));
    std::string data, replies;
    for (const auto& chunk : c.chunks)
      parser.Feed(chunk, data, replies);
    // The totals over all chunks are compared, so Feed has to append to both strings.
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(replies, c.replies);
  }
}

TEST(Telnet_Parser, Escape_Doubles_0xFF) {
  // The literals are cut after \xff because a hex escape swallows every hex digit behind it, and b
  // is one.
  EXPECT_EQ(Telnet_Parser::Escape("a\xff"
                                  "b\xff\xff"),
            "a\xff\xff"
            "b\xff\xff\xff\xff");
  EXPECT_EQ(Telnet_Parser::Escape("plain"), "plain");
}

// However a client answers, the two sides fall quiet: the rule against negotiation loops.
TEST(Telnet_Parser, No_Client_Can_Drag_It_Into_A_Negotiation_Loop) {
  using Policy = std::optional<std::uint8_t> (*)(std::uint8_t verb);
  // Each policy turns the verb the server sent into the client's answer for the same option. An
  // empty optional stands for silence.
  const struct {
    const char* name;
    Policy answer;
  } clients[] = {
      {"agrees to everything",
       [](std::uint8_t v) -> std::optional<std::uint8_t> {
         return v == T::Will ? T::Do : v == T::Do ? T::Will : v == T::Wont ? T::Dont : T::Wont;
       }},
      {"refuses everything",
       [](std::uint8_t v) -> std::optional<std::uint8_t> {
         // Will and Wont speak of the server's side, so the refusal is Dont. Do and Dont speak of
         // the client's side, so it is Wont.
         return v == T::Will || v == T::Wont ? T::Dont : T::Wont;
       }},
      {"asks for the opposite",
       [](std::uint8_t v) -> std::optional<std::uint8_t> {
         // This client disputes refusals as well: a Wont draws a Do and a Dont draws a Will. A
         // server that answered every time would go on without end.
         return v == T::Will ? T::Dont : v == T::Do ? T::Wont : v == T::Wont ? T::Do : T::Will;
       }},
      {"echoes every command", [](std::uint8_t v) -> std::optional<std::uint8_t> { return v; }},
  };
  for (const auto& client : clients) {
    SCOPED_TRACE(client.name);
    Telnet_Parser server;
    std::string to_client = server.Start();
    // The client opens with commands of its own, which cross the server's offers. Echo comes up in
    // both directions, and these are two separate settings.
    std::string to_server = command(T::Will, Naws) + command(T::Will, Terminal_Type) +
                            command(T::Do, T::Echo) + command(T::Will, T::Echo) +
                            command(T::Do, 99);
    int rounds = 0;
    // One round is a Feed plus the client's answers to it. The talk is over when both strings are
    // empty; reaching 20 rounds fails the check below.
    for (; rounds < 20 && !(to_client.empty() && to_server.empty()); ++rounds) {
      std::string data;
      // In the first round to_client still holds the offers from Start. Feed adds its replies
      // behind them, and the client answers both together.
      server.Feed(to_server, data, to_client);
      EXPECT_EQ(data, "");
      to_server.clear();
      // Whatever the server sends here is made of three-byte commands, with the verb at at + 1 and
      // the option at at + 2. The nine bytes of the offers give the positions 0, 3 and 6.
      for (std::size_t at = 0; at + 2 < to_client.size(); at += 3)
        if (auto verb = client.answer(static_cast<std::uint8_t>(to_client[at + 1])))
          to_server += command(*verb, static_cast<std::uint8_t>(to_client[at + 2]));
      to_client.clear();
    }
    EXPECT_LT(rounds, 20);
  }
}

TEST(Socket_Transport, Telnet_Caller_Through_A_Door) {
  auto [door_end, caller] = tcp_connection();
  // The door is declared after the two descriptors, so it is destroyed first, while its socket is
  // still open.
  Door door(Make_Socket_Transport(door_end.fd, true, nullptr), Door_Options{.limits = false});
  const std::string offers = command(T::Will, T::Echo) + command(T::Will, T::Suppress_Go_Ahead) +
                             command(T::Will, T::Binary);
  // Reading the offers here keeps them out of the comparison at the end of the test.
  EXPECT_EQ(read_from(caller.fd, offers.size()), offers);

  const std::string nul(1, '\0');
  // Agreement to the three offers, an offer of Naws, a report with a doubled 0xFF inside it, and
  // then the keys: x, a carriage return with a zero byte, and a doubled 0xFF.
  write_all(caller.fd, command(T::Do, T::Echo) + command(T::Do, T::Suppress_Go_Ahead) +
                           command(T::Do, T::Binary) + command(T::Will, Naws) + "\xff\xfa\x1f" +
                           nul + "P" + nul + "\xff\xff\xff\xf0" + "x\r" + nul + "\xff\xff");
  door.Write(
      "A\xff"
      "B");
  // Negotiation and report yield no keys. The carriage return and its zero byte make one Enter,
  // and the doubled 0xFF is a single key.
  EXPECT_EQ(door.Read_Key(), 'x');
  EXPECT_EQ(door.Read_Key(), Key_Enter);
  EXPECT_EQ(door.Read_Key(), '\xff');
  // The text was written before the first Read_Key and is expected ahead of the Dont that answers
  // Naws. The three agreements add no reply.
  const std::string expected =
      "A\xff\xff"
      "B" +
      command(T::Dont, Naws);
  EXPECT_EQ(read_from(caller.fd, expected.size()), expected);
  // Checked while the door still holds the socket, so blocking mode has to last during use, not
  // just come back afterwards.
  EXPECT_TRUE(is_blocking(door_end.fd));
}

TEST(Socket_Transport, Caller_Leaving_Ends_The_Door) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    auto [door_end, caller] = tcp_connection();
    {
      Door door(Make_Socket_Transport(door_end.fd, true, nullptr), Door_Options{});
      // Takes the three offers of three bytes each. On Linux, closing a TCP socket with unread
      // input sends a reset, which would turn the "closed" case into the other one.
      read_from(caller.fd, 9);
      if (reset) {
        // Linger switched on with zero seconds makes close drop the connection with a reset, so
        // the door meets an error and not an orderly end of the stream.
        linger abort{1, 0};
        ::setsockopt(caller.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      }
      caller.reset();
      EXPECT_THROW(door.Read_Key(), Program_End);
      EXPECT_TRUE(door.Carrier_Lost());
    }
    // The socket is the host's: still open, still blocking.
    EXPECT_NE(::fcntl(door_end.fd, F_GETFD), -1);
    EXPECT_TRUE(is_blocking(door_end.fd));
  }
}

TEST(Socket_Transport, Raw_Socket_Passes_Bytes_Unchanged) {
  auto [door_end, caller] = tcp_connection();
  auto transport = Make_Socket_Transport(door_end.fd, false, nullptr);
  ASSERT_TRUE(
      transport->Send("\xff"
                      "a"));
  EXPECT_EQ(read_from(caller.fd, 2),
            "\xff"
            "a");  // no offers, no doubling
  // On a raw socket a Telnet command is plain data, so all three bytes have to come out of
  // Receive.
  write_all(caller.fd, command(T::Do, T::Echo));
  std::string got;
  // A stream may deliver the three bytes in pieces. The loop stops early on any result but Input,
  // and the comparison then fails on the short string.
  while (got.size() < 3 && transport->Receive(got, 5000) == Wait_Result::Input) {
  }
  EXPECT_EQ(got, command(T::Do, T::Echo));
}

TEST(Socket_Transport, Sends_Each_Flush_At_Once_And_Gives_The_Socket_Back_As_It_Was) {
  auto [door_end, caller] = tcp_connection();
  // Starts at -1 so that a failed getsockopt isn't taken for a cleared option.
  auto nodelay = [&, fd = door_end.fd] {
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size);
    return value;
  };
  // A new TCP socket has the option off. Checking it first makes the 0 at the end proof that the
  // transport put it back.
  ASSERT_EQ(nodelay(), 0);
  {
    auto transport = Make_Socket_Transport(door_end.fd, true, nullptr);
    EXPECT_NE(nodelay(), 0);
  }
  EXPECT_EQ(nodelay(), 0);
  EXPECT_TRUE(is_blocking(door_end.fd));
}

TEST(Is_Open_Socket, Tells_Sockets_From_Other_Descriptors) {
  auto [door_end, caller] = tcp_connection();
  auto [reader, writer] = make_pipe();
  EXPECT_TRUE(Is_Open_Socket(door_end.fd));
  EXPECT_FALSE(Is_Open_Socket(reader.fd));
  EXPECT_FALSE(Is_Open_Socket(-1));
  // Gives a number that was valid a moment ago. Nothing may open a descriptor between the close
  // and the check, or the number could be in use again.
  int closed = ::dup(reader.fd);
  ::close(closed);
  EXPECT_FALSE(Is_Open_Socket(closed));
}

TEST(Stdio_Transport, Reads_Writes_And_Keeps_Input_Across_A_Pause) {
  // input and output are named from the door's side; the test writes to to_door and reads from
  // from_door.
  auto [input, to_door] = make_pipe();
  auto [from_door, output] = make_pipe();
  auto transport = Make_Stdio_Transport(input.fd, output.fd, nullptr);

  ASSERT_TRUE(transport->Send("hello\r\n"));
  EXPECT_EQ(read_from(from_door.fd, 7), "hello\r\n");

  std::string got;
  EXPECT_EQ(transport->Receive(got, 0), Wait_Result::Timeout);
  write_all(to_door.fd, "abc");
  // Input doesn't cut the pause short, but it is taken in and kept. The next Receive shows this by
  // giving abc without the d, which was still in the pipe.
  EXPECT_EQ(transport->Pause(20), Wait_Result::Timeout);
  write_all(to_door.fd, "d");
  EXPECT_EQ(transport->Receive(got, 0), Wait_Result::Input);
  EXPECT_EQ(got, "abc");  // what came during the pause, first
  // Receive appends: got still holds abc, and the waiting d makes it abcd.
  EXPECT_EQ(transport->Receive(got, 5000), Wait_Result::Input);
  EXPECT_EQ(got, "abcd");

  // Keys sent just before the input ends (a script piping them in) are still handed over.
  write_all(to_door.fd, "e");
  to_door.reset();
  // The end of the input is held back while the e is undelivered: Pause reports Timeout, Receive
  // hands over the e, and Hangup comes after that.
  EXPECT_EQ(transport->Pause(20), Wait_Result::Timeout);
  got.clear();
  EXPECT_EQ(transport->Receive(got, 0), Wait_Result::Input);
  EXPECT_EQ(got, "e");
  EXPECT_EQ(transport->Pause(60000), Wait_Result::Hangup);  // ends at once, not in a minute
  EXPECT_EQ(transport->Receive(got, -1), Wait_Result::Hangup);
  EXPECT_TRUE(is_blocking(input.fd));
  EXPECT_TRUE(is_blocking(output.fd));
}

TEST(Stdio_Transport, Failed_Write_Is_A_Lost_Connection) {
  // Declared before the door, whose transport gets its address, so it is destroyed after it.
  Signal_Watch signals;  // SIGPIPE must not kill the program
  auto [input, to_door] = make_pipe();
  auto [from_door, output] = make_pipe();
  Door door(Make_Stdio_Transport(input.fd, output.fd, &signals), Door_Options{});
  // This was the pipe's only read end, so the next write to the pipe fails and raises SIGPIPE.
  from_door.reset();
  door.Write("anyone there?");
  // By now the failure is known, yet neither Write nor Flush throws. The next wait for a key does.
  door.Flush();
  EXPECT_TRUE(door.Carrier_Lost());
  EXPECT_THROW(door.Read_Key(), Program_End);
}

// Keeps sending `signal_number` to the waiting thread until the test is done, so the signal lands
// while it is blocked whatever the scheduling.
class Signaller {
 public:
  // The target is the thread that constructs the object, so it must be made on the thread that is
  // about to block.
  explicit Signaller(int signal_number)
      : target_(::pthread_self()), thread_([this, signal_number] {
          while (!done_) {
            // The test may finish during this sleep, so done_ is looked at again before a signal
            // goes out.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The signal is the point of the test: the door under test catches it.
            // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
            if (!done_) ::pthread_kill(target_, signal_number);
          }
        }) {}
  ~Signaller() {
    // The flag has to be set before the join, or the loop would not end and the join would wait
    // for good.
    done_ = true;
    thread_.join();
  }

 private:
  // Members are initialised in this order. thread_ comes last because its loop uses the other two
  // as soon as it starts.
  pthread_t target_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Fills what `fd` writes into until a write would wait.
void fill(int fd) {
  // The old flags are put back at the end, because the send under test has to start on a blocking
  // descriptor.
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::fcntl(fd, F_SETFL, flags);
}

// Pipe and Pty run through the stdio transport and Socket through the socket transport, so both
// meet every way a send can end.
enum class Line { Pipe, Pty, Socket };

// The caller's end of a connection and the transport on the door's end. The door's output
// descriptor stays blocking, as the host hands it over.
struct Connection {
  explicit Connection(Line line, Signal_Watch* signals) {
    if (line == Line::Socket) {
      int fds[2];
      // A socket pair carries both directions, so input and to_door stay at -1 in this case.
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
      door_end.fd = fds[0];
      caller.fd = fds[1];
      transport = Make_Socket_Transport(door_end.fd, false, signals);
      return;
    }
    if (line == Line::Pty) {
      // The caller holds the master side and the door writes to the slave side, as a program on a
      // terminal does.
      if (::openpty(&caller.fd, &door_end.fd, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    } else {
      open_pipe(caller, door_end);
    }
    // Input has a pipe of its own. As to_door stays open and silent, a Receive with nothing to
    // report gives Timeout and not Hangup.
    open_pipe(input, to_door);
    transport = Make_Stdio_Transport(input.fd, door_end.fd, signals);
  }
  static void open_pipe(Owned_Fd& read_end, Owned_Fd& write_end) {
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    read_end.fd = fds[0];
    write_end.fd = fds[1];
  }
  Owned_Fd door_end, caller, input, to_door;
  // Declared last so that it is destroyed first, while its descriptors are still open.
  std::unique_ptr<Transport> transport;
};

const char* Line_Name(Line line) {
  return line == Line::Pipe ? "pipe" : line == Line::Pty ? "pty" : "socket";
}

// A caller who stops reading holds nothing: the send gives up once the caller has taken nothing for
// the stall limit or the caller's time is over, and the host's request to end and the sysop's exit
// key end it too (the exit key is then reported by the next wait).
TEST(Transports, A_Send_To_A_Caller_Who_Does_Not_Read_Ends) {
  const struct {
    const char* name;
    // Negative in the rows that test another cause, so that a single thing can end each send.
    std::int64_t stall_ms;
    std::int64_t deadline_in_ms;  // from now; negative: none
    int signal_number;            // sent while the send waits; 0: none
    Wait_Result next_wait;
  } endings[] = {
      {"no output taken for the stall limit", 30, -1, 0, Wait_Result::Timeout},
      {"the caller's time is over", -1, 0, 0, Wait_Result::Timeout},
      {"the host ends the door", -1, -1, SIGTERM, Wait_Result::Terminate},
      {"the sysop's exit key", -1, -1, SIGUSR1, Wait_Result::Sysop_Exit},
  };
  for (Line line : {Line::Pipe, Line::Pty, Line::Socket}) {
    for (const auto& ending : endings) {
      SCOPED_TRACE(std::string(Line_Name(line)) + ": " + ending.name);
      // New for each row: the first row of the next line expects a plain Timeout, right after a
      // row that ended in Sysop_Exit.
      Signal_Watch signals;
      Connection connection(line, &signals);
      // The deadline is a point on the Monotonic_Ms clock, not a duration. With deadline_in_ms at
      // 0 it is the present moment, so it has passed by the time the send waits.
      connection.transport->Limit_Sends(
          ending.stall_ms, ending.deadline_in_ms < 0 ? -1 : Monotonic_Ms() + ending.deadline_in_ms);
      fill(connection.door_end.fd);
      {
        // Only rows with a signal start the thread. The closing brace joins it before Receive
        // runs, so no new signal can arrive there.
        std::optional<Signaller> signaller;
        if (ending.signal_number != 0) signaller.emplace(ending.signal_number);
        EXPECT_FALSE(connection.transport->Send(std::string(100000, 'y')));
      }
      std::string got;
      // A send ended by time leaves nothing behind and the next wait says Timeout. One ended by a
      // signal leaves its reason for this wait to report.
      EXPECT_EQ(connection.transport->Receive(got, 0), ending.next_wait);
      EXPECT_TRUE(is_blocking(connection.door_end.fd));
    }
  }
}

// The stall limit counts from the last byte the caller took, not from the start of the send: a
// caller who reads slowly gets the whole screen.
TEST(Transports, A_Caller_Who_Reads_Slowly_Gets_Everything) {
  Connection connection(Line::Pipe, nullptr);
  ::fcntl(connection.door_end.fd, F_SETPIPE_SZ, 4096);
  // The reader takes a page about every 100 ms, well inside the 300 ms. The four pages sent need
  // four reads to make room, about 400 ms, so a limit counted from the start would cut the send
  // off.
  connection.transport->Limit_Sends(300, -1);
  // Comes after the resize, since a pipe can't be shrunk below what it already holds.
  fill(connection.door_end.fd);
  std::atomic<bool> sent{false};
  std::thread slow_reader([&] {
    char page[4096];  // the pipe's one page: each read makes room
    // Without the flag the reader would empty the pipe and block in read, as the write end stays
    // open, and the join would not return.
    while (!sent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (::read(connection.caller.fd, page, sizeof page) <= 0) break;
    }
  });
  // Longer than the stall limit in all, at the reader's pace.
  EXPECT_TRUE(connection.transport->Send(std::string(4 * 4096, 'y')));
  sent = true;
  slow_reader.join();
}

// Through the door: a stalled send is a lost carrier, so the program ends through its exit steps
// (the next wait throws), and nothing more is sent or waited for.
TEST(Transports, A_Door_Whose_Caller_Stops_Reading_Ends) {
  Connection connection(Line::Pty, nullptr);
  // The door takes the transport, while the connection keeps the descriptors and outlives the
  // door. 0.0005 minutes are 30 ms, so the limit is reached quickly.
  Door door(std::move(connection.transport),
            Door_Options{.inactivity_minutes = 0.0005, .minutes_left = 60});
  fill(connection.door_end.fd);
  // About 40,000 bytes for a terminal that is already full. None of these calls may throw; the
  // loss comes out at Read_Key.
  for (int i = 0; i < 2000; ++i)
    door.Write_Line("What is your choice?");
  EXPECT_THROW(door.Read_Key(), Program_End);
  EXPECT_TRUE(door.Carrier_Lost());
  // The terminal is still full here, so a call that tried to send again would have to wait.
  door.Write_Line("Returning to Legend of the Red Dragon.");
  door.Door_Delay(1500);
  door.Flush();
}

}  // namespace
}  // namespace murk
