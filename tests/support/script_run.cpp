/*
 * Forks a child that runs one program with its two outputs sent to files in a temporary directory,
 * waits for it to end, then returns its exit code and both texts. Because these are files and not
 * pipes, a long output cannot block the child.
 */
#include "support/script_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {

Script_Run Run_Script(const std::string& directory, const std::string& program,
                      const std::vector<std::string>& arguments, const Board_User* user) {
  Temp_Dir outputs("murk-script");
  const std::string out = outputs / "out", err = outputs / "err";
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The files are opened before the user and the directory change, so the descriptors stay
    // usable afterwards. Exit code 126 means this set-up failed, 127 that execv did.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (user != nullptr) Become(*user);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A program killed by signal 9 gives 128 + 9 = 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Read_File(out),
          Read_File(err)};
}

}  // namespace murk::test
