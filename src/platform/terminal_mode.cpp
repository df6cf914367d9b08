#include "platform/terminal_mode.hpp"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace murk {
namespace {

bool set_attributes(int fd, const termios& settings) {
  // A signal may interrupt the call; the settings must still be applied (or put back).
  while (::tcsetattr(fd, TCSANOW, &settings) < 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

struct Raw_Terminal_Mode::Saved {
  termios settings{};
};

bool Is_Terminal(int fd) {
  return ::isatty(fd) == 1;
}

bool Same_Stream(int fd, int other_fd) {
  struct stat one;
  struct stat other;
  if (::fstat(fd, &one) != 0 || ::fstat(other_fd, &other) != 0) return false;
  // A terminal opened twice (/dev/tty beside /dev/pts/3) is two files of one device.
  if (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) return one.st_rdev == other.st_rdev;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool Takes_Escape_Sequences(int) {
  return true;
}

Raw_Terminal_Mode::Raw_Terminal_Mode(int fd) : fd_(fd) {
  if (!Is_Terminal(fd)) return;
  auto saved = std::make_unique<Saved>();
  if (::tcgetattr(fd, &saved->settings) < 0) return;
  termios raw = saved->settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // When the terminal refuses, the door still works, only with the terminal's own echo.
  if (set_attributes(fd, raw)) saved_ = std::move(saved);
}

Raw_Terminal_Mode::~Raw_Terminal_Mode() {
  if (saved_) set_attributes(fd_, saved_->settings);
}

}  // namespace murk
