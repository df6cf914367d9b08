/*
 * Forks and execs a program with chosen descriptors, then turns its end into one number.
 * Start_Program blocks until the child has become the program or has sent back an errno through a
 * pipe, so a bad path becomes an exception in the caller. A pid it returns must go to Wait_Program
 * once, which reaps the child.
 */
#include "standin/launch.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace murk::standin {

pid_t Start_Program(const Launch& launch) {
  if (launch.argv.empty()) throw std::runtime_error("no program to run");
  // Tells the parent why exec failed; closes by itself when exec succeeds.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  std::vector<char*> argv;
  for (const std::string& arg : launch.argv)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw std::runtime_error("fork: " + std::string(std::strerror(error)));
  }
  if (pid == 0) {
    ::close(report[0]);
    if (launch.controlling_tty) {
      ::setsid();
      ::ioctl(launch.fds[0], TIOCSCTTY, 0);
    }
    // Copied out of the way first, so the three can be given in any order.
    int copies[3];
    // Copies start at 3, so none lands on a number about to be replaced.
    for (int i = 0; i < 3; ++i)
      copies[i] = ::fcntl(launch.fds[i], F_DUPFD_CLOEXEC, 3);
    for (int i = 0; i < 3; ++i)
      ::dup2(copies[i], i);
    // A descriptor marked close-on-exec would vanish at execv, so the mark is removed.
    for (int fd : launch.inherit) {
      int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    ::execv(argv[0], argv.data());
    int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // End of file without data means exec succeeded. A full int is the child's errno, and that child
  // is reaped before throwing.
  if (n == static_cast<ssize_t>(sizeof error)) {
    Wait_Program(pid);
    throw std::runtime_error("cannot run " + launch.argv[0] + ": " + std::strerror(error));
  }
  return pid;
}

int Wait_Program(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace murk::standin
