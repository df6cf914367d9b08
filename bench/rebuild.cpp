// The daily rebuild of a full database: 256 records (the current player, 20 sleepers and the
// rest of yesterday's visitors), run as the first visit of a new day does it (record lookup,
// rebuild, backup), with waits off, on a stand-in LORD directory.
//   rebuild [--runs N]     (default 20)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_lord.hpp"
#include "common/player_record.hpp"
#include "core/daily.hpp"
#include "core/lord_host.hpp"
#include "core/session.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "text/transport.hpp"

namespace {

// A caller who reads everything at once and answers every key wait with a space.
class Instant_Caller final : public murk::Transport {
 public:
  bool Send(std::string_view) override { return true; }
  // A zero timeout reports no input, so a loop that reads until Timeout comes to an end; with any
  // other timeout a space is there at once, without sleeping.
  murk::Wait_Result Receive(std::string& into, int timeout_ms) override {
    if (timeout_ms == 0) return murk::Wait_Result::Timeout;
    into += ' ';
    return murk::Wait_Result::Input;
  }
  murk::Wait_Result Pause(int) override { return murk::Wait_Result::Timeout; }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // atoi gives 0 for text that is not a number; the floor of 1 keeps the list of times from
      // being empty when the percentiles are read.
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: rebuild [--runs N]\n");
      return 2;
    }
  }
  const Bench_Lord dirs("rebuild");
  const std::string& lord = dirs.lord;
  const std::string& lair = dirs.lair;

  std::string database;
  for (int n = 0; n < murk::Max_Player_Records; ++n) {
    murk::Player_Record record;
    record.set_Real_Name(n == 200 ? "Tess Tester" : "Visitor " + std::to_string(n));
    record.set_Lord_Name(n == 200 ? "Tess" : "Hero " + std::to_string(n));
    record.Player_Num() = static_cast<std::uint8_t>(n % 150);
    record.Visits_Today() = 2;
    record.Gold_Today() = 1000 * n;
    record.set_Asleep_In_Inn(n % 13 == 0);
    database.append(reinterpret_cast<const char*>(record.Bytes().data()),
                    murk::Player_Record::Record_Size);
  }

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    // Both files are put back before each run, since a visit changes them. The stored date, 9
    // March, is a day behind the fixed clock's 10 March, which makes each run the first visit of a
    // new day.
    murk::Replace_File(lair + "MURKPLAY.DAT", database);
    murk::Replace_File(lair + "MURKTIME.DAT", murk::Maintenance_Date_Bytes(2026, 3, 9));
    murk::Settings settings;
    settings.delay_scale = 0;
    murk::Fixed_Clock clock(murk::Date_Time{2026, 3, 10, 2, 10, 0, 0});
    murk::Random random(1);
    murk::Door door(std::make_unique<Instant_Caller>(), {.delay_scale = 0});
    murk::Session session(door, random, clock, settings);
    session.paths.program_dir = lair;
    session.paths.lord_dir = lord;
    session.node = 1;
    murk::Load_Info(session);
    // Only the record lookup and the work it sets off are timed; file setup and Load_Info stay
    // outside.
    const auto start = std::chrono::steady_clock::now();
    murk::Find_Player_Record(session);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // Sorted so that percentiles can be picked by index: of 20 runs, the median is element 10 and
  // p90 element 18.
  std::sort(times.begin(), times.end());
  // The size the last run left behind, in whole records.
  const auto kept =
      murk::Read_File_Part(lair + "MURKPLAY.DAT", 0)->file_size / murk::Player_Record::Record_Size;
  std::printf(
      "daily rebuild of %d records (%zu kept), waits off, over %d runs: median %.2f ms, "
      "p90 %.2f ms\n",
      murk::Max_Player_Records, kept, runs, times[times.size() / 2], times[times.size() * 9 / 10]);
  return 0;
}
