// A caller who types whatever comes to hand: thousands of random keys (letters, digits, Enter,
// Backspace, cursor keys and other escape sequences, control bytes, bytes above 127) at every
// prompt of visit after visit, for several players and many seeds. Whatever is typed, no stat
// passes its cap or goes below zero, what the caller has been shown is on disk whenever the
// program waits for a key, and every visit ends through the exit steps with the files whole.
//
// With MURK_LONG_TESTS=1 there are more seeds and more keys per seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/info_drop.hpp"
#include "common/lord_files.hpp"
#include "core/exit_steps.hpp"
#include "core/kit_switches.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/drop_support.hpp"
#include "support/visit_fixture.hpp"
#include "visit/module_mode.hpp"

namespace murk::test {
namespace {

constexpr std::int32_t Max_Gold = 2'000'000'000;
constexpr int Stat_Cap = 32000;

bool Long_Run() {
  const char* value = std::getenv("MURK_LONG_TESTS");
  return value != nullptr && std::string_view(value) == "1";
}

// The players: low, middle and top levels, with and without money, gems, kids, a horse, a fairy
// and a spouse; the rich ones sit just below the caps, where a careless sum passes them.
struct Caller {
  const char* what;
  const char* players;
  bool fairy;
};

const Caller Callers[] = {
    {"level 1 with nothing",
     "[player]\nName = Pip\nReal_Name = Pip Pauper\nLevel = 1\nGold = 0\nBank = 0\nGems = 0\n"
     "Kids = 0\nCharm = 0\n",
     false},
    {"level 1 with some gold and a fairy",
     "[player]\nName = Fay\nReal_Name = Fay Fortune\nSex = 5\nLevel = 1\nGold = 3000\n"
     "Bank = 800\nGems = 3\nCharm = 25\n",
     true},
    {"level 5, married, with gold, gems, kids and a horse",
     "[player]\nName = Hal\nReal_Name = Hal Horseman\nLevel = 5\nClass = 2\nGold = 60000\n"
     "Bank = 250000\nGems = 80\nKids = 6\nHorse = 1\nCharm = 60\nMarried_To = 1\n"
     "Experience = 9000\nHit_Max = 90\nHit_Points = 90\n"
     "[player]\nName = Mae\nReal_Name = Mae Married\nSex = 5\nLevel = 4\nMarried_To = 0\n",
     false},
    {"level 12 just below every cap, with a horse and a fairy",
     "[player]\nName = Max\nReal_Name = Max Maximus\nLevel = 12\nClass = 3\n"
     "Gold = 1999999990\nBank = 1999999990\nExperience = 1999999990\nGems = 31999\n"
     "Kids = 31999\nCharm = 31999\nStrength = 31999\nDefense = 31999\nHit_Max = 31999\n"
     "Hit_Points = 31999\nForest_Fights = 31999\nPlayer_Fights = 31999\nLays = 31999\n"
     "Games_Won = 31999\nPlayer_Kills = 31999\nSkill_Thieving = 99\nUses_Thieving = 99\n"
     "Skill_Death_Knight = 99\nUses_Death_Knight = 99\nSkill_Mystical = 99\n"
     "Uses_Mystical = 99\nArmour_Num = 15\nWeapon_Num = 15\nHorse = 1\n",
     true},
    {"level 12 with nothing",
     "[player]\nName = Zed\nReal_Name = Zed Zero\nLevel = 12\nGold = 0\nBank = 0\nGems = 0\n"
     "Kids = 0\nHit_Max = 150\nHit_Points = 1\n",
     false},
};

// What a caller's hands produce, weighted towards what the menus take.
class Random_Keys {
 public:
  explicit Random_Keys(std::uint64_t seed) : engine_(seed) {}

  std::string Next() {
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ?*";
    static constexpr std::string_view Sequences[] = {"\x1b[A",
                                                     "\x1b[B",
                                                     "\x1b[C",
                                                     "\x1b[D",
                                                     "\x1b[H",
                                                     "\x1b[F",
                                                     "\x1b[2~",
                                                     "\x1b[3~",
                                                     "\x1bOP",
                                                     "\x1b[1;5C",
                                                     "\x1b",
                                                     "\x1b\x1b",
                                                     "\x1b[999999999999Z",
                                                     "\r\n"};
    const int kind = pick(100);
    if (kind < 40) {
      char c = Letters[static_cast<std::size_t>(pick(static_cast<int>(Letters.size())))];
      if (pick(3) == 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return std::string(1, c);
    }
    if (kind < 55) return std::string(1, static_cast<char>('0' + pick(10)));
    if (kind < 65) return "\r";
    if (kind < 70) return std::string(1, pick(2) == 0 ? '\b' : '\x7f');
    if (kind < 78)
      return std::string(Sequences[static_cast<std::size_t>(pick(std::size(Sequences)))]);
    if (kind < 85) return std::string(1, static_cast<char>(pick(32)));
    if (kind < 90) return std::string(1, static_cast<char>(0x80 + pick(128)));
    if (kind < 93) return "-";
    return std::string(1, static_cast<char>(' ' + pick(95)));
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

 private:
  std::mt19937_64 engine_;
};

// The stat limits the rules keep: the caps of Bounded_Change, and no stat below zero. Two
// exceptions the rules make on purpose, both put right by the stat repair on the way out: Charm
// may drop below zero (the gardens and Conan take charm a player does not have), and a wish for
// children may take Kids past the cap by one birth (at most quadruplets). "" when all hold, else
// each broken one with its value.
std::string Limits_Broken(const Lord_Player& lord) {
  struct Limit {
    const char* name;
    long long value;
    long long low;
    long long high;
  };
  const Limit limits[] = {
      {"Hit_Points", lord.Hit_Points(), 0, Stat_Cap},
      {"Hit_Max", lord.Hit_Max(), 0, Stat_Cap},
      {"Strength", lord.Strength(), 0, Stat_Cap},
      {"Defense", lord.Defense(), 0, Stat_Cap},
      {"Charm", lord.Charm(), -Stat_Cap, Stat_Cap},
      {"Forest_Fights", lord.Forest_Fights(), 0, Stat_Cap},
      {"Player_Fights", lord.Player_Fights(), 0, Stat_Cap},
      {"Gems", lord.Gems(), 0, Stat_Cap},
      {"Lays", lord.Lays(), 0, Stat_Cap},
      {"Kids", lord.Kids(), 0, Stat_Cap + 3},
      {"Games_Won", lord.Games_Won(), 0, Stat_Cap},
      {"Player_Kills", lord.Player_Kills(), 0, Stat_Cap},
      {"Gold", lord.Gold(), 0, Max_Gold},
      {"Bank", lord.Bank(), 0, Max_Gold},
      {"Experience", lord.Experience(), 0, Max_Gold},
      {"Skill_Death_Knight", lord.Skill_Death_Knight(), 0, 100},
      {"Skill_Mystical", lord.Skill_Mystical(), 0, 100},
      {"Skill_Thieving", lord.Skill_Thieving(), 0, 100},
      {"Uses_Death_Knight", lord.Uses_Death_Knight(), 0, 100},
      {"Uses_Mystical", lord.Uses_Mystical(), 0, 100},
      {"Uses_Thieving", lord.Uses_Thieving(), 0, 100},
      {"Level", lord.Level(), 1, 12},
      {"Armour_Num", lord.Armour_Num(), 0, 15},
      {"Weapon_Num", lord.Weapon_Num(), 0, 15},
  };
  std::string broken;
  for (const Limit& limit : limits)
    if (limit.value < limit.low || limit.value > limit.high)
      broken += std::string(limit.name) + " = " + std::to_string(limit.value) + "; ";
  return broken;
}

// The record names its player, counts no more visits than the player made today (a wake-up that
// goes straight back to LORD takes its visit off again), and keeps the daily limits.
void Expect_Record_Consistent(const Player_Record& record, const Lord_Player& lord,
                              int visits_today, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(record.Real_Name(), lord.Real_Name());
  EXPECT_EQ(record.Lord_Name(), lord.Name());
  EXPECT_EQ(record.Player_Num(), 0);
  EXPECT_LE(record.Visits_Today(), visits_today);
  EXPECT_LE(record.Wishes_Today(), 3);
  EXPECT_LE(record.Vault_Visits(), 2);
  for (std::size_t flag = 100; flag <= 107; ++flag)
    EXPECT_LE(record.Bytes()[flag], 1) << "flag byte " << flag;
}

// Record `index` of a fixed-record file's bytes, if the file holds all of it.
template <typename Record_Type>
std::optional<Record_Type> Record_At(const std::string& bytes, int index) {
  const std::size_t at = static_cast<std::size_t>(index) * Record_Type::Record_Size;
  if (index < 0 || bytes.size() < at + Record_Type::Record_Size) return std::nullopt;
  Record_Type record;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), Record_Type::Record_Size,
              record.Bytes().begin());
  return record;
}

// The end of what the caller was shown, blank lines left out, for failure messages.
std::string Last_Seen(const std::string& transcript) {
  std::string seen;
  for (const std::string& line : Split_Lines(transcript))
    if (line.find_first_not_of(' ') != std::string::npos) seen += line + "\n";
  return seen.substr(seen.size() > 1500 ? seen.size() - 1500 : 0);
}

// Screens the keys must reach, over all the runs, for the test to have been through every menu.
constexpr const char* Places[] = {
    "The Wishing Well",     "Welcome to the Armour Shop", "Welcome to the Weapon Shoppe!",
    "ATM Service:",         "Gardens of Lust:",           "Talking With The Locals",
    "Staying The Night at", "Large Man's Office:",        "Corridor Of Destiny",
    "The Vault!",           "Hall of Illusions",          "Lady Zelda the Wise!:",
    "Sell how many Kids?",  "You are awakened by",        "Read IGM Notices",
    "Enter_IGM:",
};

// One player's run: visit after visit on the same directories until the keys are used up, on
// days that move on every second visit (so the visit limit and the daily rebuild both come up).
class Caller_Run {
 public:
  Caller_Run(const Caller& caller, std::uint64_t seed, int keys, std::set<std::string>& reached)
      : world_({.players = caller.players, .info = {.fairy = caller.fairy}, .seed = seed}),
        keys_(seed * 7919 + 17),
        seed_(seed),
        keys_left_(keys),
        fairy_(caller.fairy),
        reached_(reached) {}

  void Play() {
    const int most_visits = 400;
    for (visit_ = 0; keys_left_ > 0 && visit_ < most_visits; ++visit_) {
      Play_Visit();
      if (::testing::Test::HasFailure()) return;
      Next_Day_As_Lord_Would();
    }
  }

  int Visits() const { return visit_; }
  long long Keys_Typed() const { return typed_; }

 private:
  void Play_Visit() {
    SCOPED_TRACE("visit " + std::to_string(visit_ + 1));
    auto owned = std::make_unique<Script_Transport>();
    Script_Transport& script = *owned;
    Door_Options options;
    options.delay_scale = 0;
    Door door(std::move(owned), options);
    Random chance(seed_ * 1000 + static_cast<std::uint64_t>(visit_));
    Session session(door, chance, world_.clock, world_.settings);
    session.paths = world_.session.paths;
    session.node = world_.session.node;
    session.module_mode = true;
    session.arguments = world_.session.arguments;
    // A player asleep at the inn comes back the way LORD brings them: the OUT file's command.
    std::optional<standin::Out_File> out = standin::Read_Out_File(world_.lord_dir, 0);
    if (out && out->command) session.arguments.emplace_back("\\WAKEUP");
    world_.Write_Info(0, {.fairy = fairy_});
    ++visits_today_;

    door.Keep_Transcript();
    script.Answer_More(&door.Screen());
    script.On_Wait([&] { At_Key_Wait(session, door, script); });
    const int code = Run_With_Exit_Steps(session, [](Session& s) { Module_Visit(s, {}); });
    // Anything the keys could break shows here: a failed file operation or an internal error
    // ends the visit with its code instead of 0.
    EXPECT_EQ(code, 0) << "the visit ended in an error; the caller last saw:\n"
                       << Last_Seen(door.Screen().Transcript());
    for (const char* place : Places)
      if (door.Screen().Transcript().find(place) != std::string::npos) reached_.insert(place);
    // LORD reads the drop file back: a fairy used up in the visit is gone for the next one.
    if (std::optional<Info_Drop> info = standin::Read_Info(world_.lord_dir, 1))
      fairy_ = info->Fairy;

    // However it ended, by a way out or by the keys running out (a hang-up), the exit steps ran:
    // the LORD record as the visit left it is in PLAYER.DAT.
    const Lord_Player lord = world_.Lord_Record(0);
    if (session.lord_loaded) {
      EXPECT_EQ(lord, session.lord);
    }
    EXPECT_EQ(Limits_Broken(lord), "") << "PLAYER.DAT after the visit";
    const std::vector<Player_Record> records = world_.Module_Records();
    int mine = 0;
    for (const Player_Record& record : records) {
      if (record.Real_Name() != lord.Real_Name()) continue;
      ++mine;
      Expect_Record_Consistent(record, lord, visits_today_, "MURKPLAY.DAT after the visit");
    }
    EXPECT_EQ(mine, 1) << "the player's records in MURKPLAY.DAT";
    for (const std::string& damage : Damage_In(world_.lord_dir, world_.module_dir, 1))
      ADD_FAILURE() << damage;
    for (const std::string& dir : {world_.lord_dir, world_.module_dir}) {
      for (const std::string& lock : Lock_Files_In(dir))
        ADD_FAILURE() << "lock file left behind: " << lock;
      for (const std::string& temporary : Temporary_Files_In(dir))
        ADD_FAILURE() << "temporary file left behind: " << temporary;
    }
  }

  // Every wait for a key: the invariants, then the caller's next key.
  void At_Key_Wait(Session& session, Door& door, Script_Transport& script) {
    Check_Memory_Against_Disk(session);
    if (keys_left_ <= 0) {
      // Half the runs leave the Lair the ordinary way at the end, half hang up.
      if (seed_ % 2 == 0 && At_Lair_Menu(door.Screen())) script.Keys("L");
      return;
    }
    std::string key = keys_.Next();
    // While there are keys left, the ways out of the Lair are kept for the end, so the keys
    // reach the events; the inn, deaths and the visit limit still end visits on their own.
    while (Is_Way_Out(door.Screen(), key))
      key = keys_.Next();
    --keys_left_;
    ++typed_;
    if (key.size() == 1)
      script.Keys(key);
    else
      script.Type_Ahead(key);
  }

  void Check_Memory_Against_Disk(const Session& session) {
    if (!session.lord_loaded) return;
    if (const std::string broken = Limits_Broken(session.lord); !broken.empty())
      Report_Once("a stat in memory is past its limit", broken, session);
    // Read past the locks: nothing else runs here, and a lock per look would slow every key.
    std::optional<Lord_Player> stored =
        Record_At<Lord_Player>(Read_File(world_.lord_dir + "PLAYER.DAT"), session.info.PlayNum);
    ASSERT_TRUE(stored.has_value());
    if (!(*stored == session.lord))
      Report_Once("a LORD stat the caller has been shown is not stored while the program waits",
                  Field_Differences(stored->Bytes(), session.lord.Bytes(), Lord_Player::Fields),
                  session);
    // The module record, once it is in the database.
    std::optional<Player_Record> on_disk = Record_At<Player_Record>(
        Read_File_If_Present(world_.module_dir + "MURKPLAY.DAT").value_or(""),
        session.player_index);
    if (!on_disk || session.player.Real_Name().empty() ||
        on_disk->Real_Name() != session.player.Real_Name())
      return;
    if (!(*on_disk == session.player))
      Report_Once(
          "a module record change is not saved while the program waits",
          Field_Differences(on_disk->Bytes(), session.player.Bytes(), Player_Record::Fields),
          session);
  }

  // A fault shows at every wait until the next save: each one is reported once, by the fields it
  // concerns, with what the caller had just seen.
  void Report_Once(const std::string& what, const std::string& differences,
                   const Session& session) {
    std::string fields;
    for (std::size_t at = 0; at < differences.size();) {
      const std::size_t colon = differences.find_first_of(":=", at);
      const std::size_t end = differences.find("; ", at);
      if (colon == std::string::npos || end == std::string::npos) break;
      fields += differences.substr(at, colon - at) + " ";
      at = end + 2;
    }
    if (!reported_.insert(what + fields).second) return;
    ADD_FAILURE() << what << ": " << differences << "\nthe caller last saw:\n"
                  << Last_Seen(session.door.Screen().Transcript());
  }

  static bool At_Lair_Menu(const Screen_Model& screen) {
    return screen.Row() > 1 &&
           screen.Row_Text(screen.Row() - 1).find("Lair Menu:") != std::string::npos;
  }
  static bool At_Entrance(const Screen_Model& screen) {
    return screen.Row() > 1 &&
           screen.Row_Text(screen.Row() - 1).find("Enter_IGM:") != std::string::npos;
  }
  static bool Is_Way_Out(const Screen_Model& screen, const std::string& key) {
    if (key.size() != 1) return false;
    const char c = static_cast<char>(key[0] >= 'a' && key[0] <= 'z' ? key[0] - 'a' + 'A' : key[0]);
    if (At_Lair_Menu(screen)) return c == 'L' || c == 'Q' || c == 'X';
    if (At_Entrance(screen)) return c == 'R' || c == 'Q';
    return false;
  }

  // Between visits, what LORD itself does: a new day every second visit (and after a night at
  // the inn), when a dead player lives again with full hit points.
  void Next_Day_As_Lord_Would() {
    std::optional<standin::Out_File> out = standin::Read_Out_File(world_.lord_dir, 0);
    const bool asleep = out && out->command;
    if (visit_ % 2 == 0 && !asleep) return;
    Date_Time day = world_.clock.Now();
    const std::chrono::sys_days next =
        std::chrono::sys_days(std::chrono::year{day.year} / day.month / day.day) +
        std::chrono::days(1);
    const std::chrono::year_month_day date(next);
    day.year = static_cast<int>(date.year());
    day.month = static_cast<int>(static_cast<unsigned>(date.month()));
    day.day = static_cast<int>(static_cast<unsigned>(date.day()));
    world_.clock.Set(day);
    visits_today_ = 0;
    Lord_Player lord = world_.Lord_Record(0);
    if (lord.Dead() == Lord_Yes || lord.Hit_Points() <= 0) {
      lord.Dead() = 0;
      lord.Hit_Points() = lord.Hit_Max() > 0 ? lord.Hit_Max() : 10;
      Write_Lord_Player(Lock_Context{}, world_.lord_dir + "PLAYER.DAT", 0, lord);
    }
  }

  Visit_Fixture world_;
  Random_Keys keys_;
  std::uint64_t seed_;
  int keys_left_;
  long long typed_ = 0;
  int visit_ = 0;
  int visits_today_ = 0;
  bool fairy_;
  std::set<std::string> reported_;
  std::set<std::string>& reached_;
};

TEST(Random_Keys, No_Crash_No_Stat_Past_Its_Cap_Nothing_Unsaved_Files_Whole) {
  const int seeds = Long_Run() ? 20 : 3;
  const int keys_per_seed = Long_Run() ? 6000 : 1000;
  const auto start = std::chrono::steady_clock::now();
  long long typed = 0;
  int visits = 0;
  std::set<std::string> reached;
  for (const Caller& caller : Callers) {
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE(std::string(caller.what) + ", seed " + std::to_string(seed));
      Caller_Run run(caller, static_cast<std::uint64_t>(seed), keys_per_seed, reached);
      run.Play();
      typed += run.Keys_Typed();
      visits += run.Visits();
      if (HasFailure()) return;
    }
  }
  for (const char* place : Places)
    EXPECT_TRUE(reached.count(place)) << "the random keys never reached \"" << place << "\"";
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ keys     ] " << typed << " random keys in " << visits << " visits of "
            << std::size(Callers) << " players x " << seeds << " seeds, " << seconds << " s"
            << (Long_Run() ? " (long run)" : "") << "\n";
}

}  // namespace
}  // namespace murk::test
