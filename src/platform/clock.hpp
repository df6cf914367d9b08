#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace murk {

struct Date_Time {
  int year = 2000;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 6;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Today's date and the time of day, from one place so tests and demos can fix them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date_Time Now() const = 0;
};

class System_Clock final : public Clock {
 public:
  Date_Time Now() const override;
};

class Fixed_Clock final : public Clock {
 public:
  explicit Fixed_Clock(Date_Time now) : now_(now) {}
  Date_Time Now() const override { return now_; }
  void Set(Date_Time now) { now_ = now; }

 private:
  Date_Time now_;
};

// "2026-12-22" or "2026-12-22T10:30:00" (a blank may replace the T); the weekday is worked out.
std::optional<Date_Time> Parse_Date_Time(const std::string& text);
int Weekday_Of(int year, int month, int day);

// Milliseconds on a clock that never jumps (not the time of day).
std::int64_t Monotonic_Ms();

}  // namespace murk
