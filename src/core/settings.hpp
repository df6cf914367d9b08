#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"

namespace murk {

// Settings from the environment, read once at start.
struct Settings {
  // MURK_DELAY_SCALE: multiplies every wait; 0 makes them instant.
  double delay_scale = 1.0;
  // MURK_SEED: fixes the random sequence.
  std::optional<std::uint64_t> seed;
  // MURK_DATE: fixes the date and time the module sees ("2026-12-22" or "2026-12-22T10:30:00").
  std::optional<Date_Time> date;
  // MURK_STALE_LOCK_MS: how long another program's lock file is respected (the default is 55
  // ticks, about 3 seconds).
  std::optional<std::int64_t> stale_lock_ms;
  // MURK_END_LOCK_WAIT_MS: how long a program asked to end (a hang-up, SIGHUP, SIGTERM) waits for
  // a lock a live process keeps before it leaves what it was storing undone and ends. Hosts kill a
  // door a few seconds after their first request to end, so this stays below that.
  std::int64_t end_lock_wait_ms = 5000;
  // MURK_LOG: "off" (or "0", "no") leaves MURKHOL3.LOG unwritten; "on" is the default.
  bool log = true;
  // MURK_TEST_BBS_NAME: the BBS name that turns on the test menu option.
  std::string test_bbs_name = "HARBOR LANTERN";
  // MURK_AUTHOR_NAME: the sysop name that unlocks the author's test features.
  std::string author_name = "XOHQM XMOZQDEQ";

  // Reads the settings through `lookup` (getenv by default); a value that does not parse is
  // reported in `warnings` and the default is kept.
  static Settings Read(const std::function<const char*(const char*)>& lookup,
                       std::vector<std::string>& warnings);
};

}  // namespace murk
