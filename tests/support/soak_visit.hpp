#pragma once

// Seeded scripted visits for the many-node soak: what a visit does (its plan), playing it through a
// caller's line, and what a run of visits must leave in the player's records.
//
// A plan is drawn from (node, visit) alone, so every run plays the same visits. Its actions are
// wishes at the Wishing Well (gold, charm or gems), ATM deposits and gossip entries whose text
// names the node and the visit; it leaves with L or X. Whether the entrance shows the stranger or
// the amulet is decided by the program's own seed, and both are handled.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "support/read_back.hpp"
#include "support/soak_line.hpp"

namespace murk::test::soak {

using Time = std::chrono::steady_clock::time_point;

// The module's daily limits in the soak's configuration.
inline constexpr int Visits_Per_Day = 10;
inline constexpr int Wishes_Per_Day = 6;

struct Action {
  enum class Kind { Wish, Deposit, Gossip };
  Kind kind = Kind::Wish;
  char wish = 'G';          // G gold, D charm, F gems
  std::int32_t amount = 0;  // a deposit
  std::string text;         // a gossip entry
};

struct Visit_Plan {
  int node = 0;
  int visit = 0;     // 1 for a node's first visit
  std::string seed;  // MURK_SEED for the program
  std::vector<Action> actions;
  char exit_key = 'L';
};

Visit_Plan Make_Plan(int node, int visit);

// One Wishing Well action as the caller saw it (or as it must be seen).
struct Well_Seen {
  bool open = false;      // false: the well was closed for the day
  int wishes_before = 0;  // the "so far today" count the well showed (0: none shown)
  std::int32_t granted = 0;
  bool operator==(const Well_Seen&) const = default;
  friend void PrintTo(const Well_Seen& well, std::ostream* out) {
    if (!well.open)
      *out << "{closed}";
    else
      *out << "{open, " << well.wishes_before << " so far, granted " << well.granted << "}";
  }
};

struct Gossip_Seen {
  std::string text;
  Time sent;               // Enter was typed after this
  Time confirmed;          // the entry was in the file before this
  std::string file_after;  // MURKTALK.TXT as read just after `confirmed`
};

struct Visit_Seen {
  bool refused = false;  // the visits-per-day limit turned the player away
  bool amulet = false;   // the entrance drew the amulet instead of the stranger
  bool rebuilt = false;  // this visit ran the daily rebuild
  std::vector<Well_Seen> wells;
  std::vector<Gossip_Seen> gossip;
  int status = -1;
  Time started{}, ended{};
  // The player's records once the visit was over (filled in by the test).
  std::optional<Player_Record> record_after;
  Lord_Player lord_after;
};

// Where a visit lets the test step in.
struct Visit_Hooks {
  // Once the player's record has been found and written (the credits screen, or the refusal);
  // gets what was seen so far.
  std::function<void(const Visit_Seen&)> past_start_up = [](const Visit_Seen&) {};
  // At the first Lair menu prompt, before the plan's actions: a caller sitting there for a while.
  std::function<void()> at_menu = [] {};
  // Right after a gossip entry was added: the gossip file as it is then.
  std::function<std::string()> read_gossip = [] { return std::string(); };
};

// Plays `plan` on a line whose program has just been started.
Visit_Seen Play_Visit(Caller_Line& line, const Visit_Plan& plan, const Visit_Hooks& hooks);

// A player as PLAYER.DAT has it before the first visit.
struct Player_Start {
  std::string name;
  std::int16_t level = 1;
  std::int32_t gold = 0;
  std::int32_t bank = 0;
  std::int16_t charm = 0;
  std::int16_t gems = 0;
};

struct News_Item {
  std::string headline;
  std::string detail;
  bool operator==(const News_Item&) const = default;
  friend void PrintTo(const News_Item& item, std::ostream* out) {
    *out << "{" << item.headline << " / " << item.detail << "}";
  }
};

// A player's counts: the module record's daily fields and the PLAYER.DAT fields the visits
// change.
struct Counts {
  int visits_today = 0;
  int wishes_today = 0;
  std::int32_t gold_today = 0;
  std::int32_t charm_today = 0;
  std::int32_t gems_today = 0;
  std::int32_t gold = 0;
  std::int32_t bank = 0;
  std::int32_t charm = 0;
  std::int32_t gems = 0;
};

struct Predicted_Visit {
  bool refused = false;
  std::vector<Well_Seen> wells;
  std::vector<std::string> gossip;
  Counts after;  // once the visit is over
};

// What a player's visits must have done: seen on screen, left in the module record, in PLAYER.DAT
// and in the news.
struct Prediction {
  std::vector<Predicted_Visit> visits;
  Counts end;
  std::vector<News_Item> news;
};

// The effects of `plans` in order. `fresh_from` is the visit (1-based) that found no record of the
// player and started a new one, the daily rebuild having dropped the old one between visits.
// `restarted` is the visit that went on across the rebuild and the first of its actions done after
// the save that found the record gone: from there the daily counts start afresh, with that visit
// as the day's first. Neither: the record lived through every visit.
struct Restart {
  int visit;
  std::size_t before_action;  // actions.size(): at the visit's last save, on the way out
};
Prediction Predict(const Player_Start& start, const std::vector<Visit_Plan>& plans,
                   std::optional<int> fresh_from, std::optional<Restart> restarted = std::nullopt);

}  // namespace murk::test::soak
