/*
 * Turns environment variables into settings, starting from the struct's defaults. A number, date
 * or switch replaces its default only when the whole text is acceptable; otherwise a warning names
 * the variable, its text and the fallback, and reading goes on. The two names at the end are taken
 * as they come. No variable depends on another, so their order decides only the order of the
 * warnings.
 */
#include "core/settings.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace murk {
namespace {

// A time setting: a whole number of milliseconds, up to a minute.
constexpr const char* Not_Milliseconds = " is not a whole number from 0 to 60000; ";
std::optional<std::int64_t> Milliseconds(std::string_view text) {
  std::int64_t ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // from_chars stops at the first character it cannot use, so the check of `end` refuses "500ms",
  // which would otherwise count as 500. 60000 passes, 60001 does not.
  if (error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > 60000)
    return std::nullopt;
  return ms;
}

}  // namespace

Settings Settings::Read(const std::function<const char*(const char*)>& lookup,
                        std::vector<std::string>& warnings) {
  Settings settings;
  // An empty value counts as unset. strtod would read it as 0 with `end` on the terminator, and
  // every wait would become instant.
  if (const char* value = lookup("MURK_DELAY_SCALE"); value && *value) {
    char* end = nullptr;
    double scale = std::strtod(value, &end);
    // "nan" is refused too, as it fails both comparisons.
    if (end && *end == 0 && scale >= 0 && scale <= 1000)
      settings.delay_scale = scale;
    else
      warnings.push_back(std::string("MURK_DELAY_SCALE=") + value +
                         " is not a number from 0 to 1000; waits stay at real time.");
  }
  if (const char* value = lookup("MURK_SEED"); value && *value) {
    std::uint64_t seed = 0;
    std::string_view text(value);
    // For an unsigned type from_chars takes no minus sign, and a number past 64 bits comes back as
    // an error instead of wrapping.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error == std::errc() && end == text.data() + text.size())
      settings.seed = seed;
    else
      warnings.push_back(std::string("MURK_SEED=") + value +
                         " is not a whole number; the random sequence is not fixed.");
  }
  if (const char* value = lookup("MURK_DATE"); value && *value) {
    settings.date = Parse_Date_Time(value);
    if (!settings.date)
      warnings.push_back(std::string("MURK_DATE=") + value +
                         " is not a date like 2026-12-22 or 2026-12-22T10:30:00; the system "
                         "clock is used.");
  }
  if (const char* value = lookup("MURK_STALE_LOCK_MS"); value && *value) {
    // Left unset, the value lets Watch_Lock_Waits keep the lock layer's own limit; a given 0
    // counts as set.
    if (const std::optional<std::int64_t> ms = Milliseconds(value))
      settings.stale_lock_ms = ms;
    else
      warnings.push_back(std::string("MURK_STALE_LOCK_MS=") + value + Not_Milliseconds +
                         "other programs' lock files are respected for 55 ticks.");
  }
  if (const char* value = lookup("MURK_END_LOCK_WAIT_MS"); value && *value) {
    if (const std::optional<std::int64_t> ms = Milliseconds(value))
      settings.end_lock_wait_ms = *ms;
    else
      warnings.push_back(std::string("MURK_END_LOCK_WAIT_MS=") + value + Not_Milliseconds +
                         "a program asked to end waits 5 seconds for a lock.");
  }
  if (const char* value = lookup("MURK_LOG"); value && *value) {
    const std::string_view text(value);
    // The words are matched exactly, so "OFF" draws the warning and the log stays on.
    if (text == "off" || text == "0" || text == "no")
      settings.log = false;
    else if (text != "on" && text != "1" && text != "yes")
      warnings.push_back(std::string("MURK_LOG=") + value +
                         " is neither on nor off; the log MURKHOL3.LOG is written.");
  }
  if (const char* value = lookup("MURK_TEST_BBS_NAME")) settings.test_bbs_name = value;
  if (const char* value = lookup("MURK_AUTHOR_NAME")) settings.author_name = value;
  return settings;
}

}  // namespace murk
