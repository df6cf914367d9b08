#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/igm_config.hpp"
#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "core/session.hpp"
#include "core/settings.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "standin/lord_dir.hpp"
#include "support/script_transport.hpp"
#include "text/door.hpp"

// A visit's world for a test: a LORD directory made by the stand-in, a module directory with its
// configuration, and a Session on the scripted door with instant waits, a fixed date and a fixed
// seed.
//
//   Visit_Fixture visit({.players = "[player]\nName = Bob\nGold = 10\n"});
//   visit.Keys("y");
//   Load_Info(visit.session);
//   ... EXPECT_EQ(visit.Lord_Record(0).Gold(), 10);
namespace murk::test {

// A fresh directory under TMPDIR (or /tmp), removed with its contents when the object goes; kept,
// and its path printed, when MURK_KEEP_TEMP is set in the environment.
class Temp_Dir {
 public:
  explicit Temp_Dir(const std::string& prefix = "murk-test");
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;

  // With a trailing separator.
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

// Three level-1 players: 0 Tess Tester (male), 1 Bob Other, 2 Vera Third (female).
inline constexpr const char* Default_Players = R"([player]
Name = `%Sir Testalot
Real_Name = Tess Tester
[player]
Name = Bob the Brave
Real_Name = Bob Other
[player]
Name = Lady Vera
Real_Name = Vera Third
Sex = 5
)";

struct Visit_Setup {
  std::string players = Default_Players;  // the stand-in's readable format
  int player = 0;                         // whose drop file is written
  int node = 1;
  standin::Info_Options info;  // local, 60 minutes
  int visits_per_day = 3;
  int wishes_per_day = 3;
  // Further changes to MURKHOL3.DAT before it is written.
  std::function<void(Igm_Config&)> adjust_config;
  Date_Time date = {2026, 3, 10, 2, 10, 0, 0};
  std::uint64_t seed = 1;
  std::string keys;
};

class Visit_Fixture {
 public:
  explicit Visit_Fixture(Visit_Setup setup = {});

  Temp_Dir root;
  const std::string lord_dir;    // root/lord/
  const std::string module_dir;  // root/lair/
  Settings settings;
  Fixed_Clock clock;
  Random random;

 private:
  Script_Transport* script_;  // owned by the door; declared before it so the door can take it

 public:
  Door door;
  Session session;

  Script_Transport& Script() { return *script_; }
  void Keys(std::string_view keys) { script_->Keys(keys); }

  // The state an event starts from: the drop file and the player's LORD record loaded, the
  // configuration read, and the player's module record (as the start of a visit makes it) in
  // memory and as the only record of MURKPLAY.DAT.
  void Enter_Lair();
  // The text appears somewhere in everything printed so far.
  bool Shows(std::string_view text) const { return Transcript().find(text) != std::string::npos; }

  // Rewrites INFO.<node> for `player` (the session's node unless given).
  void Write_Info(int player, standin::Info_Options options = {});
  void Write_Config(const Igm_Config& config);
  Igm_Config Default_Config() const;
  // Replaces MURKPLAY.DAT with these records (an empty list leaves an empty file).
  void Put_Module_Records(const std::vector<Player_Record>& records);

  Lord_Player Lord_Record(int index) const;
  std::vector<Player_Record> Module_Records() const;
  Player_Record Module_Record(int index) const;
  // A module record filled from a LORD record, as the module would make it.
  Player_Record Record_For(int lord_index) const;

  std::string Lord_File(std::string_view name) const;    // "" when missing
  std::string Module_File(std::string_view name) const;  // "" when missing
  std::vector<std::string> Lord_Lines(std::string_view name) const;

  // What the caller sees now, and everything printed so far (see Screen_Model).
  std::string Screen() const { return door.Screen().Text(); }
  std::string Transcript() const { return door.Screen().Transcript(); }
  const std::string& Output() const { return script_->Output(); }

 private:
  Visit_Setup setup_;
};

}  // namespace murk::test
