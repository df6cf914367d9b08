// The settings from the environment: each value taken, and a value that does not parse warned of
// with the default kept.
#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace murk {
namespace {

// Runs the reader against a map instead of the process environment, so a test sees only the
// variables it lists. A name missing from the map comes back as null, the way getenv reports an
// unset variable.
Settings Read_With(const std::map<std::string, std::string>& environment,
                   std::vector<std::string>& warnings) {
  // The pointers handed out point into the caller's map, which in both tests is a temporary that
  // is gone once the call's full expression ends.
  return Settings::Read(
      [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      warnings);
}

TEST(Settings, Good_Values_Are_Taken) {
  std::vector<std::string> warnings;
  // The zeros show that 0 counts as a given value, and 60000 is the top of its range, still
  // accepted; the next test refuses 60001.
  const Settings settings = Read_With({{"MURK_DELAY_SCALE", "0"},
                                       {"MURK_SEED", "42"},
                                       {"MURK_STALE_LOCK_MS", "0"},
                                       {"MURK_END_LOCK_WAIT_MS", "60000"},
                                       {"MURK_LOG", "off"}},
                                      warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(settings.delay_scale, 0.0);
  EXPECT_EQ(settings.seed, 42u);
  EXPECT_EQ(settings.stale_lock_ms, 0);
  EXPECT_EQ(settings.end_lock_wait_ms, 60000);
  EXPECT_FALSE(settings.log);
}

TEST(Settings, A_Value_That_Does_Not_Parse_Is_Warned_Of_And_The_Default_Kept) {
  const Settings defaults;
  struct Case {
    const char* name;
    const char* value;
    const char* warning;
  };
  // Each row sets one variable alone, so the single warning must be about it. "5s" begins with a
  // digit, yet the whole value is refused rather than read as 5.
  const Case cases[] = {
      {"MURK_DELAY_SCALE", "fast", "MURK_DELAY_SCALE=fast is not a number from 0 to 1000"},
      {"MURK_SEED", "-1", "MURK_SEED=-1 is not a whole number"},
      {"MURK_DATE", "tomorrow", "MURK_DATE=tomorrow is not a date"},
      {"MURK_STALE_LOCK_MS", "60001",
       "MURK_STALE_LOCK_MS=60001 is not a whole number from 0 to 60000; other programs' lock "
       "files are respected for 55 ticks."},
      {"MURK_END_LOCK_WAIT_MS", "5s",
       "MURK_END_LOCK_WAIT_MS=5s is not a whole number from 0 to 60000; a program asked to end "
       "waits 5 seconds for a lock."},
      {"MURK_LOG", "maybe", "MURK_LOG=maybe is neither on nor off"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const Settings settings = Read_With({{c.name, c.value}}, warnings);
    // Stops the test here, since warnings[0] below needs an element.
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    // rfind from position 0 can match only at the start, so a warning may go on after the expected
    // text.
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
    // Every row compares all these settings, so a bad value that disturbs a different one shows
    // too.
    EXPECT_EQ(settings.delay_scale, defaults.delay_scale) << c.name;
    EXPECT_EQ(settings.seed, defaults.seed) << c.name;
    EXPECT_EQ(settings.date.has_value(), defaults.date.has_value()) << c.name;
    EXPECT_EQ(settings.stale_lock_ms, defaults.stale_lock_ms) << c.name;
    EXPECT_EQ(settings.end_lock_wait_ms, defaults.end_lock_wait_ms) << c.name;
    EXPECT_EQ(settings.log, defaults.log) << c.name;
  }
}

}  // namespace
}  // namespace murk
