#include "platform/io_error.hpp"

#include "platform/files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace murk {
namespace {

struct Dos_Error {
  int code;
  const char* text;
};

Dos_Error dos_error(int error, const std::string& operation) {
  switch (error) {
    case ENOENT:
      return {2, "file not found"};
    case ENOTDIR:
      return {3, "path not found"};
    case EMFILE:
    case ENFILE:
      return {4, "too many open files"};
    case EACCES:
    case EPERM:
      return {5, "file access denied"};
    case EROFS:
      return {150, "disk is write-protected"};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return {101, "disk write error: disk full"};
    case EISDIR:
      return {5, "file access denied: it is a directory"};
    case 0:
      return {100, "disk read error: the file is shorter than expected"};
    case ERANGE:
      return {100, "no such record: it lies beyond the end of the file"};
    case EFBIG:
      return {101, "disk write error: the file holds as many records as it can"};
    case Not_A_Regular_File:
      return {5, "file access denied: not a regular file"};
    case Past_The_Limit:
      return {100, "disk read error: larger than any real file of its kind"};
    default:
      break;
  }
  bool writing =
      operation.find("writ") != std::string::npos || operation.find("creat") != std::string::npos;
  return {writing ? 101 : 100, writing ? "disk write error" : "disk read error"};
}

// The error as DOS tells it: a name that is not there in a directory that is (file not found)
// apart from one whose directory is not there (path not found).
int as_dos_tells_it(int error, const std::string& path) {
  if (error != ENOENT) return error;
  const std::size_t slash = path.find_last_of(Path_Separators);
  if (slash == std::string::npos) return error;
  // The directory without its final separator, but for a root ("/", "C:\").
  std::string dir = path.substr(0, slash == 0 || path[slash - 1] == ':' ? slash + 1 : slash);
  std::error_code failed;
  return dir.empty() || std::filesystem::is_directory(dir, failed) ? error : ENOTDIR;
}

std::string describe(const std::string& operation, const std::string& path, int error,
                     const std::string& detail) {
  Dos_Error dos = dos_error(as_dos_tells_it(error, path), operation);
  std::string dir;
  std::string name = path;
  auto slash = path.find_last_of(Path_Separators);
  if (slash != std::string::npos) {
    dir = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  std::string text = "Run-time error " + std::to_string(dos.code) + " (";
  const std::string_view words = dos.text;
  if (!detail.empty())  // in place of the error's own explanation
    text += std::string(words.substr(0, words.find(':'))) + ": " + detail;
  else if (error > 0 && error != ERANGE && error != EFBIG && dos.code >= 100)
    text += std::string(words) + ": " + std::strerror(error);
  else
    text += words;
  text += ") " + operation + " " + name;
  if (!dir.empty()) text += " in " + dir;
  // Refused: whose file it is and how to mend it, since a board's nodes and its sysop's commands
  // often run as different users.
  if (error == EACCES || error == EPERM) text += Access_Advice(path);
  return text;
}

}  // namespace

Io_Error::Io_Error(std::string operation, std::string path, int error, const std::string& detail)
    : std::runtime_error(describe(operation, path, error, detail)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      error_(error),
      run_time_code_(dos_error(as_dos_tells_it(error, path_), operation_).code) {}

int Io_Error::run_time_code() const {
  return run_time_code_;
}

}  // namespace murk
