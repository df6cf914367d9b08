#include "common/sysop_log.hpp"

#include <cstdio>
#include <exception>

#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/lock_primitives.hpp"
#include "platform/process.hpp"

namespace murk {
namespace {

// Thrown by the log's own lock waits once they have waited long enough.
struct Log_Wait_Over {};

std::string stamp(const Date_Time& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

}  // namespace

std::string Harmless_Text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += '^';
      shown += byte == 0x7f ? '?' : static_cast<char>(byte + 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

void Sysop_Log::Open(const std::string& module_dir, const Lock_Context& locks, const Clock& clock,
                     bool enabled) {
  path_.clear();
  if (!enabled) return;
  path_ = module_dir + Log_File_Name;
  locks_ = &locks;
  clock_ = &clock;
  // The log's own waits: the same clock and process cache as the program's, but never a notice
  // of their own (it would be a line for this very log) and a bounded wait.
  log_locks_ = Lock_Context{};
  log_locks_.stale_ms = locks.stale_ms;
  log_locks_.now = locks.now;
  log_locks_.cache = locks.cache;
  log_locks_.report = [](std::string_view) {};
  log_locks_.check = [this](const Lock_Waiting& waiting) {
    const std::int64_t now = log_locks_.now ? log_locks_.now() : Monotonic_Ms();
    if (now - waiting.started_ms >= patience_ms_) throw Log_Wait_Over{};
  };
}

void Sysop_Log::append(const std::string& stamped) {
  File_Lock lock = Lock_File(log_locks_, path_);
  const std::string real = Resolve_Path(path_);
  if (const std::optional<std::uint64_t> size = Plain_File_Size(real);
      size && *size + stamped.size() > Log_Limit_Bytes)
    Rename_File(real, Directory_Of(path_) + Old_Log_File_Name);
  Append_File(path_, stamped);
  lock.Unlock();
}

void Sysop_Log::Line(std::string_view text) noexcept {
  write(text, standard_error_);
}

void Sysop_Log::Note(std::string_view text) noexcept {
  write(text, false);
}

void Sysop_Log::write(std::string_view text, bool to_standard_error) noexcept {
  try {
    const std::string shown = Harmless_Text(text);
    std::string problem;
    if (!path_.empty()) {
      std::string line =
          stamp(clock_->Now()) + " " + program_ + "[" + std::to_string(Own_Process_Id()) + "]";
      if (!who_.empty()) line += " " + Harmless_Text(who_);
      line += ": " + shown + "\r\n";
      try {
        append(line);
        patience_ms_ = Log_Lock_Wait_Ms;
      } catch (const Io_Error& error) {
        problem = error.what();
      } catch (const Log_Wait_Over&) {
        problem = "its lock stayed taken for " + std::to_string(patience_ms_) + " ms";
        // A holder that keeps it that long may keep it longer: the lines after this one wait
        // only a moment, so a program that is ending is not held up line after line.
        patience_ms_ = Log_Lock_Retry_Ms;
      }
    }
    if (!standard_error_) return;
    std::string out = to_standard_error || !problem.empty() ? program_ + ": " + shown + "\n" : "";
    if (!problem.empty() && !failure_told_) {
      failure_told_ = true;
      out += program_ + ": the log " + path_ + " could not be written (" + problem +
             "); its lines go to standard error alone\n";
    }
    if (!out.empty()) Write_Standard_Error(out);
  } catch (...) {
    // Out of memory, say: the line is lost, the program goes on.
  }
}

}  // namespace murk
