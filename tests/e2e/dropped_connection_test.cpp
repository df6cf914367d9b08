// Dropped connections: a scripted visit through the main events, played by the real program, and
// the line dropped at its prompts in each of the ways a caller or a host can drop it: the BBS
// closes the pseudo-terminal, the host sends SIGHUP, the caller's socket closes, or the process is
// killed outright, either while it waits at the prompt or in the middle of the step after it,
// between two of its writes. A reference run of the same visit records PLAYER.DAT and
// MURKPLAY.DAT at every prompt. After each drop the records hold everything done before it (a
// kill may lose the step in progress, never one before it), no file is damaged, no lock is left
// in the way, and the player's next visit plays normally and keeps it all.
//
// With MURK_LONG_TESTS=1 every prompt of the visit is dropped in every way (the socket at every
// third prompt), and each step is killed after each of its writes in turn; otherwise five
// prompts spread over the visit are.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/drop_support.hpp"
#include "support/drop_trace.hpp"
#include "support/e2e_game.hpp"

namespace murk::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* Day = "2026-03-10T21:00:00";
constexpr const char* Later_That_Day = "2026-03-10T23:30:00";
constexpr const char* Seed = "1";

// Gold and a bank account for the shop, the ATM, Zelda and Conan; kids to sell; gems.
constexpr const char* Players = R"([player]
Name = Tess
Real_Name = Tess Tester
Gold = 5000
Bank = 2000
Charm = 100
Kids = 2
Gems = 5
)";

// The visit, one step per prompt that is not a MORE prompt (those are answered with a blank):
// the text that shows the prompt is the right one, and the keys typed there. Nearly every event
// changes the records: a wish for gold, selling and buying armour, the ATM's fee and a deposit,
// the gardens, the notices' gift of forest fights, a child sold for gems, a room key from Zelda,
// Conan's protection, and a night at the inn, which ends the visit.
struct Step {
  const char* shows;
  const char* keys;
};
constexpr Step Route[] = {
    {"Enter_IGM", "A"},
    {"Lair Menu:", "W"},
    {"Wishing Well:", "G"},
    {"Lair Menu:", "4"},
    {"You currently have on Armour", "S"},
    {"Sell your armour to him?", "Y"},
    {"You are currently unprotected", "B"},
    {"Enter Armour Number Wanted", "2\r"},
    {"Make the purchase?", "Y"},
    {"Lair Menu:", "U"},
    {"ATM Service:", "D"},
    {"Deposit how much Gold?", "500\r"},
    {"ATM Service:", "Q"},
    {"Lair Menu:", "G"},
    {"Gardens of Lust:", "I"},
    {"Lair Menu:", "R"},
    {"Room Rent Fee Info?", "N"},
    {"Lair Menu:", "3"},
    {"Sell how many Kids?", "1\r"},
    {"Lair Menu:", "Z"},
    {"Lady Zelda the Wise!:", "B"},
    {"Pay the room rental fee?", "Y"},
    {"Lair Menu:", "A"},
    {"Large Man's Office:", "H"},
    {"Lair Menu:", "S"},
};

// One prompt of the reference run: how it looks, what was typed there, and the two files as they
// stood while the program waited there.
struct Prompt {
  std::string rows;
  std::string keys;
  std::string players;
  std::string records;
};

struct Reference {
  std::vector<Prompt> prompts;
  std::string final_players;  // after the visit ended
  std::string final_records;
};

enum class Drop { Pty_Closed, Sighup, Socket_Closed, Sigkill_At_Prompt, Sigkill_Mid_Step };

std::string Drop_Name(Drop drop) {
  switch (drop) {
    case Drop::Pty_Closed:
      return "Pty_Closed";
    case Drop::Sighup:
      return "Sighup";
    case Drop::Socket_Closed:
      return "Socket_Closed";
    case Drop::Sigkill_At_Prompt:
      return "Sigkill_At_Prompt";
    case Drop::Sigkill_Mid_Step:
      return "Sigkill_Mid_Step";
  }
  return "?";
}

void PrintTo(Drop drop, std::ostream* out) {
  *out << Drop_Name(drop);
}

bool Long_Run() {
  const char* value = std::getenv("MURK_LONG_TESTS");
  return value != nullptr && std::string_view(value) == "1";
}

E2e_Game_Setup Game_Setup() {
  return {.players = Players};
}

std::string Players_File(const E2e_Game& game) {
  return Read_File(game.lord_dir + "PLAYER.DAT");
}
std::string Records_File(const E2e_Game& game) {
  return Read_File_If_Present(game.module_dir + "MURKPLAY.DAT").value_or("");
}

std::string Lord_Changes(const std::string& expected, const std::string& actual) {
  return File_Differences(expected, actual, Lord_Player::Record_Size, Lord_Player::Fields);
}
std::string Module_Changes(const std::string& expected, const std::string& actual) {
  return File_Differences(expected, actual, Player_Record::Record_Size, Player_Record::Fields);
}

// A file after a kill that may have caught a step half way: each byte as it was at the prompt or
// as the step leaves it. A change made before the prompt is in both, so losing it fails.
bool Between(const std::string& at_prompt, const std::string& after_step,
             const std::string& actual) {
  if (actual == at_prompt || actual == after_step) return true;
  if (actual.size() != at_prompt.size() || actual.size() != after_step.size()) return false;
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != at_prompt[i] && actual[i] != after_step[i]) return false;
  return true;
}

void Walk_Reference(Reference& reference) {
  E2e_Game game(Game_Setup());
  E2e_Driver door(E2e_Driver::Mode::Pty);
  game.Run(door, game.Entry_Command(), 0, Day, Seed);
  std::size_t step = 0;
  std::size_t before_keys = 0;
  for (;;) {
    const Prompt_Wait wait = Wait_For_Prompt_Or_End(door, before_keys);
    if (wait == Prompt_Wait::Ended) break;
    ASSERT_EQ(wait, Prompt_Wait::Waiting) << "the reference visit stalled:\n"
                                          << door.Screen().Dump();
    Prompt prompt{Prompt_Rows(door.Screen()), " ", Players_File(game), Records_File(game)};
    if (!At_More(door.Screen())) {
      ASSERT_LT(step, std::size(Route)) << "the visit asks more than the route answers:\n"
                                        << door.Screen().Dump();
      ASSERT_NE(prompt.rows.find(Route[step].shows), std::string::npos)
          << "route step " << step << " expected \"" << Route[step].shows << "\":\n"
          << door.Screen().Dump();
      prompt.keys = Route[step++].keys;
    }
    before_keys = door.Received().size();
    door.Type(prompt.keys);
    reference.prompts.push_back(std::move(prompt));
  }
  EXPECT_EQ(step, std::size(Route)) << "the visit ended before the route did";
  EXPECT_EQ(door.Wait_Exit(), 0);
  reference.final_players = Players_File(game);
  reference.final_records = Records_File(game);
  // The route did what it is there for: the records changed at many of its prompts.
  std::size_t changes = 0;
  for (std::size_t i = 1; i < reference.prompts.size(); ++i)
    changes += reference.prompts[i].players != reference.prompts[i - 1].players ||
               reference.prompts[i].records != reference.prompts[i - 1].records;
  EXPECT_GE(changes, 10u);
}

const Reference& The_Reference() {
  static const Reference reference = [] {
    Reference walked;
    Walk_Reference(walked);
    return walked;
  }();
  return reference;
}

const Player_Record* Record_Of_Tess(const std::vector<Player_Record>& records) {
  for (const Player_Record& record : records)
    if (record.Real_Name() == "Tess Tester") return &record;
  return nullptr;
}

// The player logs on again later that day: LORD runs the OUT file's command when the module left
// one (the inn's wake-up), else the menu entry. The visit goes into the Lair and straight out.
void Play_Next_Visit(E2e_Game& game) {
  std::optional<standin::Out_File> out = standin::Read_Out_File(game.lord_dir, 0);
  const std::string command = out && out->command ? *out->command : game.Entry_Command();
  E2e_Driver door(E2e_Driver::Mode::Pty);
  game.Run(door, command, 0, Later_That_Day, "5");
  const Plain_Visit visit = Play_In_And_Out(door);
  EXPECT_TRUE(visit.reached_menu) << "the next visit never reached the Lair menu";
  EXPECT_EQ(visit.exit_code, 0);
}

// What the drop left must survive the next visit: it must neither undo nor repeat anything.
void Expect_Next_Visit_Keeps(const E2e_Game& game, const std::string& players,
                             const std::string& records) {
  const Lord_Player before = [&] {
    Lord_Player lord;
    std::copy_n(players.begin(), Lord_Player::Record_Size, lord.Bytes().begin());
    return lord;
  }();
  const Lord_Player after = game.Lord();
  EXPECT_EQ(after.Gold(), before.Gold());
  EXPECT_EQ(after.Bank(), before.Bank());
  EXPECT_EQ(after.Gems(), before.Gems());
  EXPECT_EQ(after.Kids(), before.Kids());
  EXPECT_EQ(after.Armour_Num(), before.Armour_Num());
  EXPECT_EQ(after.Experience(), before.Experience());

  std::vector<Player_Record> old_records(records.size() / Player_Record::Record_Size);
  for (std::size_t i = 0; i < old_records.size(); ++i)
    std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(i * Player_Record::Record_Size),
                Player_Record::Record_Size, old_records[i].Bytes().begin());
  const std::vector<Player_Record> new_records = game.Records();
  const Player_Record* was = Record_Of_Tess(old_records);
  const Player_Record* now = Record_Of_Tess(new_records);
  ASSERT_NE(now, nullptr) << "the next visit left no record for the player";
  EXPECT_EQ(new_records.size(), std::max<std::size_t>(old_records.size(), 1));
  if (was == nullptr) {
    EXPECT_EQ(now->Visits_Today(), 1);
    return;
  }
  EXPECT_EQ(now->Visits_Today(), was->Visits_Today() + 1);
  EXPECT_EQ(now->Wishes_Today(), was->Wishes_Today());
  EXPECT_EQ(now->Gold_Today(), was->Gold_Today());
  EXPECT_EQ(now->Gems_Today(), was->Gems_Today());
  EXPECT_EQ(now->Kids_Today(), was->Kids_Today());
  EXPECT_EQ(now->Defense_Today(), was->Defense_Today());
  EXPECT_EQ(now->Forest_Fights_Today(), was->Forest_Fights_Today());
  EXPECT_EQ(now->Garden_Used(), was->Garden_Used());
  EXPECT_EQ(now->Conan_Paid(), was->Conan_Paid());
}

void Expect_No_Locks(const E2e_Game& game) {
  for (const std::string& dir : {game.lord_dir, game.module_dir})
    for (const std::string& lock : Lock_Files_In(dir))
      ADD_FAILURE() << "lock file left behind: " << lock;
}

void Expect_Whole(const E2e_Game& game) {
  for (const std::string& damage : Damage_In(game.lord_dir, game.module_dir, 1))
    ADD_FAILURE() << damage;
}

std::vector<std::string> Temporary_Files(const E2e_Game& game) {
  std::vector<std::string> found = Temporary_Files_In(game.lord_dir);
  for (const std::string& path : Temporary_Files_In(game.module_dir))
    found.push_back(path);
  return found;
}

// What the kills in the middle of steps caught, for the run's summary.
struct Kill_Tally {
  int kills = 0;
  int between_writes = 0;  // the files held part, not all, of the step's writes
  int lock_left = 0;       // a lock file was left for the next visit to take over
  int temporary_left = 0;  // a whole-file rewrite was cut: its temporary file stayed beside it
};

// Runs the visit to prompt `at`, drops it, and checks what is left and the next visit. A kill in
// the middle of the step that follows the prompt comes right after the step's `change`-th change
// to a file; what that kill caught is returned.
Kill_Point Drop_At(const Reference& reference, std::size_t at, Drop drop, int change,
                   Kill_Tally& tally) {
  const std::vector<Prompt>& prompts = reference.prompts;
  SCOPED_TRACE("dropped (" + Drop_Name(drop) + ") at prompt " + std::to_string(at) +
               (drop == Drop::Sigkill_Mid_Step ? ", after change " + std::to_string(change) : "") +
               ":\n" + prompts[at].rows);
  Kill_Point point = Kill_Point::At_Prompt;
  std::set<std::string> left_by_kill;
  E2e_Game game(Game_Setup());
  E2e_Driver door(drop == Drop::Socket_Closed ? E2e_Driver::Mode::Socket : E2e_Driver::Mode::Pty);
  game.Run(door, game.Entry_Command(), 0, Day, Seed);
  std::size_t before_keys = 0;
  for (std::size_t i = 0;; ++i) {
    if (!Wait_For_Prompt(door, before_keys)) return point;
    const std::string rows = Prompt_Rows(door.Screen());
    EXPECT_EQ(rows, prompts[i].rows) << "prompt " << i << " differs";
    if (rows != prompts[i].rows) return point;
    if (i == at) break;
    before_keys = door.Received().size();
    door.Type(prompts[i].keys);
  }

  switch (drop) {
    case Drop::Pty_Closed:
    case Drop::Socket_Closed:
      door.Hang_Up();
      break;
    case Drop::Sighup:
      door.Signal(SIGHUP);
      break;
    case Drop::Sigkill_At_Prompt:
      door.Signal(SIGKILL);
      break;
    case Drop::Sigkill_Mid_Step:
      point = Kill_After_File_Change(door, change, [&] { door.Type(prompts[at].keys); });
      if (point == Kill_Point::Not_Traced) return point;
      break;
  }
  const std::optional<int> status = door.Wait_Exit(20s);
  if (!status) return point;
  const bool killed = drop == Drop::Sigkill_At_Prompt ||
                      (drop == Drop::Sigkill_Mid_Step && point != Kill_Point::Ended);
  if (killed)
    EXPECT_EQ(*status, 128 + SIGKILL);
  else
    EXPECT_LT(*status, 128) << "the program died of a signal instead of ending its visit";

  const std::string players = Players_File(game);
  const std::string records = Records_File(game);
  if (drop == Drop::Sigkill_Mid_Step) {
    const bool last = at + 1 == prompts.size();
    const std::string& next_players = last ? reference.final_players : prompts[at + 1].players;
    const std::string& next_records = last ? reference.final_records : prompts[at + 1].records;
    if (point != Kill_Point::At_Change) {
      // The step made fewer changes: it was done whole, and killed at the next prompt (or it
      // ended the visit).
      EXPECT_EQ(players, next_players) << Lord_Changes(next_players, players);
      EXPECT_EQ(records, next_records) << Module_Changes(next_records, records);
    }
    // Whatever the kill caught, each byte is as it was at the prompt or as the step leaves it:
    // the step in progress may be lost, nothing before it.
    EXPECT_TRUE(Between(prompts[at].players, next_players, players))
        << "PLAYER.DAT against the prompt: " << Lord_Changes(prompts[at].players, players)
        << "\nagainst the step's end: " << Lord_Changes(next_players, players);
    EXPECT_TRUE(Between(prompts[at].records, next_records, records))
        << "MURKPLAY.DAT against the prompt: " << Module_Changes(prompts[at].records, records)
        << "\nagainst the step's end: " << Module_Changes(next_records, records);
    ++tally.kills;
    if ((players != prompts[at].players || records != prompts[at].records) &&
        (players != next_players || records != next_records))
      ++tally.between_writes;
    // A lock may be left by the killed step, but only one that the next visit takes over at
    // once.
    for (const std::string& dir : {game.lord_dir, game.module_dir}) {
      for (const std::string& lock : Lock_Files_In(dir)) {
        EXPECT_TRUE(Is_Dead_Holders_Lock(lock)) << lock << " would hold up the next visit";
        left_by_kill.insert(lock);
      }
    }
    tally.lock_left += !left_by_kill.empty();
    // A rewrite cut short leaves the old file whole and its unfinished temporary beside it,
    // under a name nothing reads.
    tally.temporary_left += !Temporary_Files(game).empty();
  } else {
    // At a prompt nothing is half done: every change made so far is on disk, and the exit steps
    // of a hang-up have nothing to add. When they do add something, it was a change the caller
    // had been shown but that was not stored yet, which a kill at this prompt loses.
    EXPECT_EQ(players, prompts[at].players)
        << "PLAYER.DAT differs from what it held at the prompt: "
        << Lord_Changes(prompts[at].players, players);
    EXPECT_EQ(records, prompts[at].records)
        << "MURKPLAY.DAT differs from what it held at the prompt: "
        << Module_Changes(prompts[at].records, records);
    // No lock is held while the caller is being waited for, and no rewrite is half done.
    Expect_No_Locks(game);
    for (const std::string& path : Temporary_Files(game))
      ADD_FAILURE() << "temporary file left behind: " << path;
  }
  const std::vector<std::string> temporaries_before = Temporary_Files(game);
  Expect_Whole(game);
  if (::testing::Test::HasFatalFailure()) return point;

  Play_Next_Visit(game);
  if (::testing::Test::HasFatalFailure()) return point;
  Expect_Next_Visit_Keeps(game, players, records);
  // The next visit took over every lock the kill left on a file it used, and left none of its
  // own. A lock on a file it did not need (the news, say) waits for the next writer of that
  // file, which takes it over at once as well.
  for (const std::string& dir : {game.lord_dir, game.module_dir})
    for (const std::string& lock : Lock_Files_In(dir))
      EXPECT_TRUE(left_by_kill.count(lock) && Is_Dead_Holders_Lock(lock))
          << "lock file left behind: " << lock;
  EXPECT_EQ(Temporary_Files(game), temporaries_before) << "the next visit left a temporary file";
  Expect_Whole(game);
  return point;
}

// The prompts a run drops at: all of them in the long run (the socket's every third), else five
// spread over the visit. A short run's kills in the middle of a step go to steps that write.
std::vector<std::size_t> Prompts_To_Drop(const Reference& reference, Drop drop) {
  const std::vector<Prompt>& prompts = reference.prompts;
  std::vector<std::size_t> candidates;
  for (std::size_t at = 0; at < prompts.size(); ++at) {
    const bool writes = at + 1 == prompts.size() ||
                        prompts[at + 1].players != prompts[at].players ||
                        prompts[at + 1].records != prompts[at].records;
    if (Long_Run() || drop != Drop::Sigkill_Mid_Step || writes) candidates.push_back(at);
  }
  std::vector<std::size_t> chosen;
  if (Long_Run()) {
    for (std::size_t at : candidates)
      if (drop != Drop::Socket_Closed || at % 3 == 0) chosen.push_back(at);
    return chosen;
  }
  for (std::size_t tenth : {1, 3, 5, 7, 9})
    if (drop != Drop::Socket_Closed || tenth == 3 || tenth == 7)
      chosen.push_back(candidates[candidates.size() * tenth / 10]);
  return chosen;
}

class Dropped_Connection : public ::testing::TestWithParam<Drop> {};

TEST_P(Dropped_Connection, Records_Kept_Files_Whole_And_Next_Visit_Normal) {
  const Reference& reference = The_Reference();
  ASSERT_FALSE(reference.prompts.empty());
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::size_t> chosen = Prompts_To_Drop(reference, GetParam());
  Kill_Tally tally;
  for (std::size_t at : chosen) {
    if (GetParam() != Drop::Sigkill_Mid_Step) {
      Drop_At(reference, at, GetParam(), 0, tally);
      continue;
    }
    // The long run kills each step after each of its changes in turn; the short one after one of
    // them, a different one at each prompt.
    for (int change = Long_Run() ? 1 : 3 + 2 * static_cast<int>(at % 5);; ++change) {
      const Kill_Point point = Drop_At(reference, at, GetParam(), change, tally);
      if (point == Kill_Point::Not_Traced)
        GTEST_SKIP() << "this machine does not let a test follow its child's system calls "
                        "(ptrace), which a kill between two writes needs";
      if (point != Kill_Point::At_Change || !Long_Run() || HasFailure()) break;
    }
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ drops    ] " << Drop_Name(GetParam()) << ": " << chosen.size() << " of "
            << reference.prompts.size() << " prompts dropped, each followed by a next visit, in "
            << seconds << " s" << (Long_Run() ? " (long run)" : "");
  if (GetParam() == Drop::Sigkill_Mid_Step)
    std::cout << "; " << tally.kills << " kills, " << tally.between_writes
              << " of them between a step's writes, " << tally.lock_left << " left a lock file, "
              << tally.temporary_left << " a temporary file";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Ways, Dropped_Connection,
                         ::testing::Values(Drop::Pty_Closed, Drop::Sighup, Drop::Socket_Closed,
                                           Drop::Sigkill_At_Prompt, Drop::Sigkill_Mid_Step),
                         [](const ::testing::TestParamInfo<Drop>& param_info) {
                           return Drop_Name(param_info.param);
                         });

}  // namespace
}  // namespace murk::test
