#pragma once

#include <stdexcept>
#include <string>

namespace murk {

// Failures the module finds itself rather than the system, given as the error of an Io_Error.
// A name that is a FIFO, a device or a socket: never read nor written, and never waited on.
inline constexpr int Not_A_Regular_File = -1;
// A file larger than any real file of its kind, where the whole of it is needed.
inline constexpr int Past_The_Limit = -2;

// A failed file operation. The program reports it in one line naming the operation and the file,
// then still runs its exit steps so the LORD record and the drop file are written back.
class Io_Error : public std::runtime_error {
 public:
  // `detail` says more than the error's own words (what the name is, how large the file is).
  Io_Error(std::string operation, std::string path, int error, const std::string& detail = {});

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  int error() const { return error_; }
  // The DOS run-time error number that matches the failure (2 file not found, 3 path not found,
  // 5 access denied ...), as it was when the failure happened.
  int run_time_code() const;

 private:
  std::string operation_;
  std::string path_;
  int error_;
  int run_time_code_;
};

}  // namespace murk
