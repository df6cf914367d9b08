#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
#include "support/golden_screen.hpp"
#include "support/read_back.hpp"
#include "support/script_transport.hpp"
#include "support/vterm_screen.hpp"
#include "text/door.hpp"
#include "text/program_end.hpp"

// A visit's world for a test: a LORD directory made by the stand-in, a module directory with its
// configuration, and a Session on the scripted door with instant waits, a fixed date and a fixed
// seed. The one fixture of every scenario test: an event's test sets the player up, enters the
// Lair, runs the event and looks at the screen, the records and the files.
//
//   Lair_Visit visit({.players = Tess("Gold = 1000\n"), .keys = "BY"});  // Enter_Lair done
//   visit.Run(Lady_Zelda);
//   EXPECT_TRUE(visit.Shows("You hand Zelda 500 Gold Coins."));
//   EXPECT_EQ(visit.Lord().Gold(), 500);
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

// Sets the file's time of last change to a local date and time.
void Set_Changed_At(const std::string& path, const Date_Time& when);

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

// One level-1 player, Tess Tester (LORD name Tess, male, Death Knight), with more LORD fields in
// the stand-in's "Name = value" lines; further players may follow ("[player]" and their fields).
std::string Tess(std::string_view fields = "");

// The vault codes of a visit entered with Enter_Lair (the start of a real visit draws them).
inline constexpr std::array<const char*, 3> Lair_Vault_Codes = {"07", "42", "00"};

struct Visit_Setup {
  std::string players = Default_Players;  // the stand-in's readable format
  std::string module_fields;              // set in the player's module record by Enter_Lair
  int player = 0;                         // whose drop file is written
  int node = 1;
  standin::Info_Options info;  // local, 60 minutes
  int visits_per_day = 3;
  int wishes_per_day = 3;
  // The door's scale of every wait. The script's waits pass at once whatever it is, and with a
  // scale above 0 they are counted in Script().Paused_Ms().
  double delay_scale = 0;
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
  // configuration read, the player's module record (as the start of a visit makes it, with
  // Visit_Setup::module_fields) in memory and as the only record of MURKPLAY.DAT, and the visit's
  // values the start-up sets: Is_Female, Class_Word, Lair_Vault_Codes, and the spouse's name left
  // blank as the start-up leaves it.
  void Enter_Lair();
  // Runs an event on the records as the test set them (the LORD record is stored first, so the
  // files start from what the session holds). True when the event ended the program.
  template <typename Event>
  bool Run(Event event) {
    Store_Session_Player();
    try {
      event(session);
    } catch (const Program_End&) {
      return true;
    }
    return false;
  }

  // The text appears somewhere in everything printed so far; how many times it does.
  bool Shows(std::string_view text) const { return Transcript().find(text) != std::string::npos; }
  int Count(std::string_view text) const;
  // LORD's news file as it stands.
  std::string News() const { return Lord_File("LOGNOW.TXT"); }
  bool News_Has(std::string_view text) const { return News().find(text) != std::string::npos; }
  // The player's records as stored: PLAYER.DAT's and MURKPLAY.DAT's first.
  Lord_Player Lord() const { return Lord_Record(setup_.player); }
  Player_Record Module() const { return Module_Record(0); }
  // The named fields as stored, in the "Name = value" lines they are named in (LORD's fields from
  // PLAYER.DAT, the module's from MURKPLAY.DAT): EXPECT_EQ(visit.Stored(after), after).
  std::string Stored(std::string_view fields) const;
  // Everything a visit stores of what the caller earned or paid: both records files, the drop
  // file's fairy line and the news, for comparing whole states.
  std::string Stored_State() const;

  // The caller's screen as a terminal shows it after the first `bytes` bytes of output (all of
  // it by default).
  std::unique_ptr<Vterm_Screen> Caller_Screen(std::size_t bytes = std::string::npos) const;
  // From now on the output is noted at every wait for a key (this takes the script's wait hook),
  // so a test can look at the screen as it stood at each of them.
  void Note_Waits();
  std::size_t Waits() const { return waits_.size(); }
  std::unique_ptr<Vterm_Screen> Screen_At_Wait(std::size_t index) const;
  // The screen at the first noted wait whose screen shows `text`; nullptr when none did.
  std::unique_ptr<Vterm_Screen> Screen_At_Wait_Showing(std::string_view text) const;
  // Every screen the caller saw since Note_Waits, as a golden of a whole way through keeps them
  // (see Screens_Seen).
  std::vector<Golden_Screen> Screens_Seen() const;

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
  void Store_Session_Player();

  Visit_Setup setup_;
  struct Wait_Mark {
    std::size_t output;  // bytes written when the wait began
    std::string screen;  // the screen's text then
  };
  std::vector<Wait_Mark> waits_;
};

// A visit already inside the Lair (Enter_Lair done): where the test of a Lair event starts.
struct Lair_Visit : Visit_Fixture {
  explicit Lair_Visit(Visit_Setup setup = {}) : Visit_Fixture(std::move(setup)) { Enter_Lair(); }
};

}  // namespace murk::test
