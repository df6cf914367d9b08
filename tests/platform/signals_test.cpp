#include "platform/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "text/door.hpp"
#include "text/program_end.hpp"
#include "text/transports.hpp"

namespace murk {
namespace {

bool readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1;
}

void (*handler_of(int number))(int) {
  struct sigaction action {};
  ::sigaction(number, nullptr, &action);
  return action.sa_handler;
}

extern "C" void ignore_signal(int) {}

// Sets a disposition for the test and puts the one found back afterwards, so the tests do not
// depend on how the test program was started (nohup, a background job).
class Disposition {
 public:
  Disposition(int number, void (*handler)(int)) : number_(number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, &previous_);
  }
  ~Disposition() { ::sigaction(number_, &previous_, nullptr); }

 private:
  int number_;
  struct sigaction previous_ {};
};

TEST(Signal_Watch, Reports_The_Hosts_Requests) {
  Disposition interrupt(SIGINT, SIG_DFL);
  Signal_Watch signals;
  EXPECT_FALSE(signals.Take());
  ::raise(SIGUSR1);
  ::raise(SIGUSR1);
  EXPECT_TRUE(readable(signals.Fd()));
  EXPECT_EQ(signals.Take(), Signal_Watch::Event::Sysop_Exit);
  EXPECT_FALSE(signals.Take());  // two presses are one request
  EXPECT_FALSE(readable(signals.Fd()));
  EXPECT_FALSE(signals.Terminating());
  for (int number : {SIGHUP, SIGTERM, SIGINT}) {
    ::raise(number);
    EXPECT_EQ(signals.Take(), Signal_Watch::Event::Terminate) << number;
    EXPECT_TRUE(signals.Terminating());
  }
  ::raise(SIGUSR1);
  ::raise(SIGTERM);
  EXPECT_EQ(signals.Take(), Signal_Watch::Event::Terminate);  // termination wins
}

TEST(Signal_Watch, Puts_Back_What_It_Found) {
  Disposition terminate(SIGTERM, ignore_signal);
  Disposition interrupt(SIGINT, SIG_IGN);  // as a shell starts a background job
  Disposition hang_up(SIGHUP, SIG_DFL);
  Disposition broken_pipe(SIGPIPE, SIG_DFL);
  {
    Signal_Watch signals;
    EXPECT_EQ(handler_of(SIGPIPE), SIG_IGN);
    EXPECT_NE(handler_of(SIGTERM), ignore_signal);
    EXPECT_NE(handler_of(SIGHUP), SIG_DFL);
    EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
    EXPECT_THROW(Signal_Watch second, std::logic_error);
  }
  EXPECT_EQ(handler_of(SIGTERM), ignore_signal);
  EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
  EXPECT_EQ(handler_of(SIGHUP), SIG_DFL);
  EXPECT_EQ(handler_of(SIGPIPE), SIG_DFL);
  Signal_Watch again;  // the one allowed watch is free again
}

TEST(Signal_Watch, Leaves_The_Requests_Ignored_When_Asked) {
  // The program's own watch: a hang-up after its work is done must not kill it by the signal.
  Disposition terminate(SIGTERM, SIG_DFL);
  Disposition interrupt(SIGINT, SIG_DFL);
  Disposition hang_up(SIGHUP, SIG_DFL);
  Disposition sysop_exit(SIGUSR1, SIG_DFL);
  {
    Signal_Watch signals;
    signals.Ignore_Requests_When_Gone();
  }
  for (int number : {SIGHUP, SIGTERM, SIGINT, SIGUSR1}) {
    EXPECT_EQ(handler_of(number), SIG_IGN) << number;
    ::raise(number);  // and the test program lives on
  }
}

struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int fds[2];
};

// Sends a signal to the whole process, as a host does, every few milliseconds until stopped.
class Sender {
 public:
  explicit Sender(int number)
      : thread_([this, number] {
          while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (!done_) ::kill(::getpid(), number);
          }
        }) {}
  ~Sender() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(Signal_Watch, A_Signal_Ends_A_Door_Waiting_For_A_Key) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {SIGTERM, nullptr},
      {SIGHUP, nullptr},
      {SIGUSR1, "Sorry, the SYSOP has terminated Murkhollow v3.00!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Signal_Watch signals;
    Pipe input, output;
    Door door(Make_Stdio_Transport(input.fds[0], output.fds[1], &signals), Door_Options{});
    door.Set_Program_Name("Murkhollow v3.00");
    {
      Sender sender(c.number);
      EXPECT_THROW(door.Read_Key(), Program_End);
    }
    ::fcntl(output.fds[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    ssize_t n = ::read(output.fds[0], buffer, sizeof buffer);
    std::string shown = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    if (c.text)
      EXPECT_NE(shown.find(c.text), std::string::npos);
    else
      EXPECT_EQ(shown, "");
  }
}

TEST(Signal_Watch, Other_Signals_Do_Not_End_A_Wait) {
  struct sigaction quiet {};
  quiet.sa_handler = ignore_signal;  // caught without SA_RESTART: poll returns EINTR
  struct sigaction previous {};
  ::sigaction(SIGUSR2, &quiet, &previous);
  {
    Signal_Watch signals;
    Pipe input, output;
    Door door(Make_Stdio_Transport(input.fds[0], output.fds[1], &signals),
              Door_Options{.limits = false});
    std::thread typist([&] {
      for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(::getpid(), SIGUSR2);
      }
      [[maybe_unused]] ssize_t n = ::write(input.fds[1], "k", 1);
    });
    EXPECT_EQ(door.Read_Key(), 'k');
    typist.join();
  }
  ::sigaction(SIGUSR2, &previous, nullptr);
}

}  // namespace
}  // namespace murk
