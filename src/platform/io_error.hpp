#pragma once

#include <stdexcept>
#include <string>

namespace murk {

// A failed file operation. The program reports it in one line naming the operation and the file,
// then still runs its exit steps so the LORD record and the drop file are written back.
class Io_Error : public std::runtime_error {
 public:
  Io_Error(std::string operation, std::string path, int error);

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  int error() const { return error_; }
  // The DOS run-time error number that matches the failure (2 file not found, 5 access denied ...).
  int run_time_code() const;

 private:
  std::string operation_;
  std::string path_;
  int error_;
};

}  // namespace murk
