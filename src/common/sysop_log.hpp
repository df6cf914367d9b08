#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lock_file.hpp"
#include "platform/clock.hpp"

// MURKHOL3.LOG: what the sysop needs to know about the module's runs (each visit's start and end,
// errors, long lock waits, stale locks taken over, refused rooms, repairs, sysop commands), one
// stamped line each, in the module directory. A node's standard error is often the caller's own
// screen, so the log is where such lines reach the sysop; they also go to standard error whenever
// that is not the caller's terminal.
namespace murk {

inline constexpr const char* Log_File_Name = "MURKHOL3.LOG";
// The log in use is renamed to this once it would pass Log_Limit_Bytes, and begun anew.
inline constexpr const char* Old_Log_File_Name = "MURKHOL3.OLD";
inline constexpr std::uint64_t Log_Limit_Bytes = std::uint64_t{1} << 20;
// How long a line waits for the log's lock before it goes to standard error alone: the log must
// never hold up a visit, least of all one that is ending.
inline constexpr std::int64_t Log_Lock_Wait_Ms = 2000;
// How long the lines after one that waited in vain wait for it, until one gets it again.
inline constexpr std::int64_t Log_Lock_Retry_Ms = 250;

class Sysop_Log {
 public:
  // Until Open, lines go to standard error only.
  explicit Sysop_Log(std::string program = "murkhol3") : program_(std::move(program)) {}

  // Appends from now on to MURKHOL3.LOG in `module_dir` (which ends in the path separator), under
  // the file's lock, stamped with `clock`'s time. `locks` and `clock` must outlive the log. Does
  // nothing when `enabled` is false (the sysop turned the log off).
  void Open(const std::string& module_dir, const Lock_Context& locks, const Clock& clock,
            bool enabled = true);
  // Whether lines also go to standard error (on by default). Off where standard error is the
  // caller's terminal.
  void Set_Standard_Error(bool on) { standard_error_ = on; }
  // Who the following lines are about, such as "node 3" or "node 3, Bob the Brave".
  void Set_Who(std::string who) { who_ = std::move(who); }

  // One line for the sysop. Control characters in it are shown as ^X, so nothing read from a file
  // can drive the terminal or split the line. Never throws: a log that cannot be written is said
  // once on standard error (where allowed) and the line goes there alone.
  void Line(std::string_view text) noexcept;
  // A line of the log alone, for what goes as it should (a visit's start and end, a command run).
  void Note(std::string_view text) noexcept;

  // The log file's path; empty while the log is not open.
  const std::string& Path() const { return path_; }
  bool Writes_File() const { return !path_.empty(); }
  bool Writes_Standard_Error() const { return standard_error_; }

 private:
  void write(std::string_view text, bool to_standard_error) noexcept;
  void append(const std::string& stamped);

  std::string program_;
  std::string who_;
  std::string path_;
  const Lock_Context* locks_ = nullptr;
  const Clock* clock_ = nullptr;
  Lock_Context log_locks_;
  std::int64_t patience_ms_ = Log_Lock_Wait_Ms;
  bool standard_error_ = true;
  bool failure_told_ = false;
};

// The text with control characters written as ^X (and DEL as ^?), for a log line or a terminal.
std::string Harmless_Text(std::string_view text);

}  // namespace murk
