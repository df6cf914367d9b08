#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "common/igm_config.hpp"
#include "common/info_drop.hpp"
#include "common/lock_file.hpp"
#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "common/sysop_log.hpp"
#include "core/settings.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"
#include "platform/signals.hpp"
#include "text/door.hpp"

namespace murk {

inline constexpr const char* Program_Name = "Murkhollow";
inline constexpr const char* Version_Text = " v3.00";
inline constexpr const char* Author_Name = "The Murkhollow Team";
// What each program's --version shows below its name: the copyright and the licence, as the
// LICENSE file of the source tree and the release archive gives them.
inline constexpr const char* Licence_Text =
    "Copyright (c) 2026-2027 The Murkhollow Team\n"
    "MIT License (Expat): free to use, copy, change and pass on, with no warranty.\n"
    "Its full text is in LICENSE in the release archive and the source, and in\n"
    "/usr/share/doc/murkhollow/copyright once the Debian package is installed.\n";

// The module's files and LORD's, as paths. Directories keep the case the sysop gave and end in
// the path separator; file names are the system's own and are looked up without regard to case.
struct Paths {
  std::string program_file;  // the program as it was started (argv[0])
  std::string program_dir;   // the directory holding the program file
  std::string lord_dir;      // the LORD directory given with /G
  // Where an installed module keeps the files it ships with (empty when it has none): the
  // sysop's own copy in the module directory comes first.
  std::string share_dir;

  std::string Module(const char* name) const { return program_dir + name; }
  std::string Lord(const char* name) const { return lord_dir + name; }
  std::string Player_Db() const { return Module("MURKPLAY.DAT"); }
  std::string Backup_Db() const { return Module("MURKBACK.DAT"); }
  std::string Temp_Db() const { return Module("LAIRTEMP.$$$"); }
  std::string Config_File() const { return Module("MURKHOL3.DAT"); }
  std::string Time_File() const { return Module("MURKTIME.DAT"); }
  std::string Usage_File() const { return Module("MK-USAGE.TXT"); }
  std::string Gossip_File() const { return Module("MURKTALK.TXT"); }
  std::string Title_Screen() const { return Module("MURKHOL3.ANS"); }
  std::string Shipped_Title_Screen() const {
    return share_dir.empty() ? std::string() : share_dir + "MURKHOL3.ANS";
  }
  // These two are named from the upper-cased LORD directory, as the original did.
  std::string Lord_Players() const { return Fold_Name_Case(Lord("PLAYER.DAT")); }
  std::string News_File() const { return Fold_Name_Case(Lord("LOGNOW.TXT")); }
  std::string Garden_File() const { return Lord("GARDEN.TXT"); }
  std::string Info_File(int node) const { return lord_dir + "INFO." + std::to_string(node); }
  std::string Out_File(int player) const { return lord_dir + "OUT." + std::to_string(player); }
};

// Everything one visit owns: the records, the configuration, the drop file, the visit's flags,
// the paths and the seams (door, chance, clock). Events are free functions taking Session&.
struct Session {
  Session(Door& door_, Random& random_, const Clock& clock_, const Settings& settings_)
      : door(door_), random(random_), clock(clock_), settings(settings_) {}

  Door& door;
  Random& random;
  const Clock& clock;
  const Settings& settings;
  // How this process waits for the locks of shared files.
  Lock_Context locks;
  // What the sysop should know of this run: MURKHOL3.LOG, and standard error where that is not the
  // caller's screen.
  Sysop_Log log;
  // The files the log was told of as larger than any real one (Tell_If_Past_Limit), by path.
  std::set<std::string> told_past_limit;

  Paths paths;
  std::vector<std::string> arguments;  // the command line without argv[0]
  int node = 0;
  bool module_mode = false;

  // LORD's side.
  Info_Drop info;
  bool info_loaded = false;
  Lord_Player lord;
  bool lord_loaded = false;
  // The record as PLAYER.DAT held it at the last load or store: what this visit changed since is
  // the difference from `lord`, and only that is stored.
  Lord_Player lord_on_disk;
  std::string Spouse_Name = " ";

  // The module's record of the player and where it stands in MURKPLAY.DAT.
  Player_Record player;
  int player_index = 0;
  bool player_stored = false;  // the record has been written to MURKPLAY.DAT in this visit
  // The record as MURKPLAY.DAT held it at the last read or write of this visit, once there was
  // one: what the visit changed since is the difference from `player`, and only that is saved, so
  // what the sysop's editor wrote meanwhile stays.
  std::optional<Player_Record> player_on_disk;

  // Configuration and the flags derived from it.
  Igm_Config config;
  bool config_dirty = false;
  bool Test_Bbs = false;
  bool Sysop_Player = false;
  bool Verbose_Mode = false;

  // The visit. The Lair and its events keep their own values of it in Visit_State.
  bool Is_Female = false;
  bool Repeat_Visit = false;
  bool Inside_Lair = false;
  std::string Class_Word;
  int Sleepers_Count = 0;
  bool Asleep_Per_Out_File = false;
  bool Spouse_Asleep = false;
  bool Sleep_Confirmed = false;
  bool Maintenance_Ran = false;
  bool Database_Exists = false;

  // "warrior", "magician" or "thief" for the LORD classes 1, 2 and 3 (unchanged for others).
  void Set_Class_Word();
  // The author's personal test features are unlocked by this sysop name.
  bool Author_Sysop() const;
  Date_Time Now() const { return clock.Now(); }

  // The visit's values that belong to a layer above this one (the Lair's, an event's): one object
  // of each type, made as the type's defaults on first use and kept for the whole visit. An event
  // with values of its own declares their type beside it and adds nothing here.
  template <typename State>
  State& Visit_State() {
    std::shared_ptr<void>& state = visit_states_[std::type_index(typeid(State))];
    if (!state) state = std::make_shared<State>();
    return *static_cast<State*>(state.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> visit_states_;
};

// Lets the session's waits for locks see the host's request to end (SIGHUP, SIGTERM) and the
// caller's hang-up: from then on the waits, the exit steps' included, wait for a live holder no
// longer than the settings' end_lock_wait_ms in all; a wait past that is left, said in the log,
// and the program ends through its exit steps. A wait of several seconds behind another node tells
// the caller once, and the sysop's log which process holds the lock. The stale limit comes from
// the settings.
void Watch_Lock_Waits(Session& session, const Signal_Watch& signals);

}  // namespace murk
