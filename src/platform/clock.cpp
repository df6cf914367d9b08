/*
 * Reads the local time and a steady millisecond count, and turns date text into a Date_Time whose
 * weekday comes from Weekday_Of.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace murk {

Date_Time System_Clock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  ::localtime_s(&local, &now);
#else
  ::localtime_r(&now, &local);
#endif
  return Date_Time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

int Weekday_Of(int year, int month, int day) {
  // Sakamoto's method.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the year's end.
  if (month < 3) year -= 1;
  // For 2026-12-22: 2026 + 506 - 20 + 5 + 4 + 22 = 2543, which leaves 2, a Tuesday. The month must
  // be 1 to 12, as it indexes the table.
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

std::optional<Date_Time> Parse_Date_Time(const std::string& text) {
  Date_Time result;
  char separator = 0;
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &result.year, &result.month,
                           &result.day, &separator, &result.hour, &result.minute, &result.second);
  // Three fields are a date alone, at midnight; seven are a full time. "2026-12-22T10:30" yields
  // six and is refused.
  if (fields != 3 && fields != 7) return std::nullopt;
  if (fields == 7 && separator != 'T' && separator != ' ') return std::nullopt;
  if (result.month < 1 || result.month > 12 || result.day < 1 || result.day > 31 ||
      result.hour < 0 || result.hour > 23 || result.minute < 0 || result.minute > 59 ||
      result.second < 0 || result.second > 59 || result.year < 1 || result.year > 9999)
    return std::nullopt;
  result.weekday = Weekday_Of(result.year, result.month, result.day);
  return result;
}

std::int64_t Monotonic_Ms() {
  // The starting point is arbitrary, so only differences between two calls mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace murk
