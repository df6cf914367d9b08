/*
 * Runs the two repair passes, negative values first and over-range values second, on a player's
 * record with bad stats, then checks the notices, the repaired fields, the stored record and the
 * sum of the pauses. Each case brings one function that damages the record and one that checks the
 * result. The damaged record is stored before the passes run, so a comparison with PLAYER.DAT
 * shows whether they wrote to it.
 */
#include "core/stat_repair.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/lord_host.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Repair_Case {
  const char* name;
  std::function<void(Lord_Player&)> before;
  // Runs twice when a summary is expected: on the session's record in memory and on the one read
  // back from PLAYER.DAT. A repair that was shown but not stored therefore fails.
  std::function<void(const Lord_Player&)> after;
  std::vector<const char*> notices;
  const char* summary;  // nullptr: nothing was wrong
  long long waited_ms;  // every pause of both passes at real speed
};

class Stat_Repair : public testing::TestWithParam<Repair_Case> {};

TEST_P(Stat_Repair, Repairs_With_Notices_And_Stores_The_Record) {
  const Repair_Case& c = GetParam();
  Visit_Fixture visit;
  Load_Info(visit.session);
  c.before(visit.session.lord);
  Store_Lord_Player(visit.session);
  const std::string stored_before = visit.Lord_File("PLAYER.DAT");

  // Waits at real speed cost nothing on the scripted line and show in Paused_Ms.
  auto* script = new Script_Transport;
  // The door owns the transport from here on, so the raw pointer kept for Paused_Ms is valid only
  // as long as door lives.
  Door door(std::unique_ptr<Transport>(script), {.delay_scale = 1});
  door.Keep_Transcript();
  // A second session is bound to this door, and the state loaded by the fixture is copied into it
  // in place of another Load_Info. The copied paths lead it to the same PLAYER.DAT that visit
  // reads back below.
  Session session(door, visit.random, visit.clock, visit.settings);
  session.paths = visit.session.paths;
  session.info = visit.session.info;
  session.lord = visit.session.lord;
  session.lord_on_disk = visit.session.lord_on_disk;
  session.lord_loaded = true;

  // The order of the passes matters to the cases: the first sees an over-range level before the
  // second has cut it.
  Repair_Negative(session);
  Repair_Over_Range(session);

  const std::string seen = door.Screen().Transcript();
  for (const char* notice : c.notices)
    EXPECT_TRUE(Contains(seen, notice)) << notice;
  c.after(session.lord);
  EXPECT_EQ(script->Paused_Ms(), c.waited_ms);
  if (c.summary) {
    EXPECT_TRUE(Contains(seen, c.summary)) << seen;
    Lord_Player stored = visit.Lord_Record(0);
    c.after(stored);
  } else {
    // With nothing to repair, the passes must print nothing and leave the file the same byte for
    // byte.
    EXPECT_EQ(seen, "");
    EXPECT_EQ(visit.Lord_File("PLAYER.DAT"), stored_before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stat_Repair,
    testing::Values(
        Repair_Case{"zero_level_negative_hit_points",
                    [](Lord_Player& p) {
                      // Both faults belong to the negative pass, so its summary counts 2. The
                      // repaired values are in range, the second pass adds no pause, and the total
                      // is 6000 ms.
                      p.Level() = 0;
                      p.Hit_Points() = -5;
                    },
                    [](const Lord_Player& p) {
                      EXPECT_EQ(p.Level(), 1);
                      EXPECT_EQ(p.Hit_Points(), 10);
                    },
                    {"Your Game Level was set to Zero.  RESET to Level 1.",
                     "Repaired Negative Hit-Points.  RESET to 10. "},
                    "today.  Fixed 2 invalid Stats.",
                    1500 + 1500 + 3000},
        Repair_Case{"negative_defense_before_the_level_is_cut",
                    [](Lord_Player& p) {
                      // Level 15 is not negative, so the first pass leaves it and sets the defense
                      // to 180 while the level is still 15. The second pass then cuts the level to
                      // 12 and does not touch the defense again. Each pass counts its own repairs,
                      // so the summary says 1 and not 2.
                      p.Level() = 15;
                      p.Defense() = -1;
                    },
                    [](const Lord_Player& p) {
                      EXPECT_EQ(p.Defense(), 180);
                      EXPECT_EQ(p.Level(), 12);
                    },
                    {"Repaired Negative Defense Points.  RESET to 180. ",
                     "Repaired Over-Range Game Level. RESET to Level 12. "},
                    "had today.  Fixed 1 invalid Stats.",
                    // negative pass: two pauses and the summary; over-range: three and the summary
                    1500 + 1500 + 3000 + 1500 + 1500 + 1500 + 3000},
        Repair_Case{"skill_bytes",
                    [](Lord_Player& p) {
                      // As a signed byte 200 is -56, so the negative pass takes it to 0 and the
                      // cap of 100 does not come into play. The 101 in the next field is one past
                      // that cap and is left to the second pass.
                      p.Skill_Mystical() = static_cast<std::int8_t>(200);
                      p.Skill_Thieving() = 101;
                    },
                    [](const Lord_Player& p) {
                      EXPECT_EQ(p.Skill_Mystical(), 0);
                      EXPECT_EQ(p.Skill_Thieving(), 100);
                    },
                    {"RESET Negative Mystical Skill Points to Zero.",
                     "RESET Over-Range Thieving Skill Points to 100."},
                    "Skill Use Points fields are not allowed to go over ",
                    1500 + 3000 + 1500 + 1500 + 1500 + 3000},
        Repair_Case{"money_at_and_past_the_cap",
                    [](Lord_Player& p) {
                      // Exactly two billion is allowed and stays, while one coin more in the bank
                      // is cut back to the cap. Both values still fit in a signed 32-bit number,
                      // whose largest value is 2147483647.
                      p.Gold() = 2000000000;
                      p.Bank() = 2000000001;
                      p.Experience() = -1;
                    },
                    [](const Lord_Player& p) {
                      EXPECT_EQ(p.Gold(), 2000000000);
                      EXPECT_EQ(p.Bank(), 2000000000);
                      EXPECT_EQ(p.Experience(), 50);
                    },
                    {"Repaired Negative Exp. Points. RESET to 50 Points. ",
                     "Repaired Over-Range Gold in Bank. RESET to Two Billion Coins. "},
                    "Returning to normal IGM operations in 3 seconds.",
                    1500 + 1500 + 3000 + 1500 + 1500 + 1500 + 3000},
        Repair_Case{
            "nothing_wrong", [](Lord_Player&) {}, [](const Lord_Player&) {}, {}, nullptr, 0}),
    [](const testing::TestParamInfo<Repair_Case>& param) { return param.param.name; });

}  // namespace
}  // namespace murk::test
