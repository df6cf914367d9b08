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
// changes the records: a wish for gold and one for a fairy, selling and buying armour, the ATM's
// fee and a deposit, the gardens, the notices' gift of forest fights, a child sold for gems, a
// room key from Zelda, Conan's protection, a night of passion in the Hall of Illusions that Conan
// saves the player from, and a night at the inn, where the fairy leaves, which ends the visit.
struct Step {
  const char* shows;
  const char* keys;
};
constexpr Step Route[] = {
    {"Enter_IGM", "A"},
    {"Lair Menu:", "W"},
    {"Wishing Well:", "G"},
    {"Lair Menu:", "W"},
    {"Wishing Well:", "O"},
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
    {"Lair Menu:", "H"},
    {"Options: KRQ", "K"},
    {"Options: IV", "V"},
    {"Pay the price?", "Y"},
    {"Lair Menu:", "S"},
};

// What a drop must leave right: the two records files, the fairy as the drop file tells LORD of
// it, and the news.
struct Files {
  std::string players;
  std::string records;
  std::string fairy;
  std::string news;
  bool operator==(const Files&) const = default;
};

// One prompt of the reference run: how it looks, what was typed there, and the files as they
// stood while the program waited there.
struct Prompt {
  std::string rows;
  std::string keys;
  Files files;
};

struct Reference {
  std::vector<Prompt> prompts;
  Files start;  // as the program found them
  Files final;  // after the visit ended
  // The files at prompt `i` (after the last prompt: at the end), and at the prompt before it
  // (before the first: at the start).
  const Files& At(std::size_t i) const { return i < prompts.size() ? prompts[i].files : final; }
  const Files& Before(std::size_t i) const { return i == 0 ? start : prompts[i - 1].files; }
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
Files Files_Of(const E2e_Game& game) {
  const std::vector<std::string> info =
      Split_Lines(Read_File_If_Present(game.lord_dir + "INFO.1").value_or(""));
  return {Players_File(game), Records_File(game), info.size() > 3 ? info[3] : "",
          Read_File_If_Present(game.lord_dir + "LOGNOW.TXT").value_or("")};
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
  // The start is taken once the drop file is written, as the program starts from it.
  game.before_exec = [&](pid_t) { reference.start = Files_Of(game); };
  game.Run(door, game.Entry_Command(), 0, Day, Seed);
  std::size_t step = 0;
  std::size_t before_keys = 0;
  for (;;) {
    const Prompt_Wait wait = Wait_For_Prompt_Or_End(door, before_keys);
    if (wait == Prompt_Wait::Ended) break;
    ASSERT_EQ(wait, Prompt_Wait::Waiting) << "the reference visit stalled:\n"
                                          << door.Screen().Dump();
    Prompt prompt{Prompt_Rows(door.Screen()), " ", Files_Of(game)};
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
  reference.final = Files_Of(game);
  // The route did what it is there for: the records changed at many of its prompts.
  std::size_t changes = 0;
  for (std::size_t i = 1; i < reference.prompts.size(); ++i)
    changes += reference.prompts[i].files.players != reference.prompts[i - 1].files.players ||
               reference.prompts[i].files.records != reference.prompts[i - 1].files.records;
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
    const std::string& next_players = reference.At(at + 1).players;
    const std::string& next_records = reference.At(at + 1).records;
    if (point != Kill_Point::At_Change) {
      // The step made fewer changes: it was done whole, and killed at the next prompt (or it
      // ended the visit).
      EXPECT_EQ(players, next_players) << Lord_Changes(next_players, players);
      EXPECT_EQ(records, next_records) << Module_Changes(next_records, records);
    }
    // Whatever the kill caught, each byte is as it was at the prompt or as the step leaves it:
    // the step in progress may be lost, nothing before it.
    EXPECT_TRUE(Between(prompts[at].files.players, next_players, players))
        << "PLAYER.DAT against the prompt: " << Lord_Changes(prompts[at].files.players, players)
        << "\nagainst the step's end: " << Lord_Changes(next_players, players);
    EXPECT_TRUE(Between(prompts[at].files.records, next_records, records))
        << "MURKPLAY.DAT against the prompt: " << Module_Changes(prompts[at].files.records, records)
        << "\nagainst the step's end: " << Module_Changes(next_records, records);
    ++tally.kills;
    if ((players != prompts[at].files.players || records != prompts[at].files.records) &&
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
    EXPECT_EQ(players, prompts[at].files.players)
        << "PLAYER.DAT differs from what it held at the prompt: "
        << Lord_Changes(prompts[at].files.players, players);
    EXPECT_EQ(records, prompts[at].files.records)
        << "MURKPLAY.DAT differs from what it held at the prompt: "
        << Module_Changes(prompts[at].files.records, records);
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
                        prompts[at + 1].files.players != prompts[at].files.players ||
                        prompts[at + 1].files.records != prompts[at].files.records;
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

// Drops while the program pauses (its Door_Delay waits, not only its prompts). The visit of the
// route runs with its waits real but a thousandth of their length, followed from its first system
// call from wait to wait (support/drop_trace.hpp), and the line is hung up when its n-th pause
// begins. A change the caller earned or paid for is stored, with its news, before the next pause:
// so the exit steps find nothing left to store, and the files at the pause are whole, as the
// prompt before the pause left them or as the one after it finds them, never part of a step
// stored and the rest still to come (a fairy in the drop file, say, and the wish for it not yet
// counted).
//
// With MURK_LONG_TESTS=1 every pause of the route is dropped; otherwise every pause of the steps
// that change the files, where a step can be split (a step that changes nothing on disk and
// something in memory shows at the prompt after it, which the drops at prompts look at).
constexpr const char* Pause_Scale = "0.001";

std::string Files_Differences(const Files& expected, const Files& actual) {
  std::string text = Lord_Changes(expected.players, actual.players) +
                     Module_Changes(expected.records, actual.records);
  if (expected.fairy != actual.fairy)
    text += "drop file: \"" + expected.fairy + "\" -> \"" + actual.fairy + "\"; ";
  if (expected.news != actual.news)
    text += "news:\n" + expected.news + "\n->\n" + actual.news + "\n";
  return text;
}

// Starts the route's visit followed from its start, with real waits.
void Start_Followed(E2e_Game& game, E2e_Driver& door, Wait_Follower& follow) {
  game.delay_scale = Pause_Scale;
  game.before_exec = [&](pid_t pid) { follow.Hold(pid); };
  game.seccomp_filter = Wait_Follower::Filter();
  // LeakSanitizer's check at the end stops the program's threads with ptrace, which a program
  // already followed cannot be: a sanitizer build leaves it out for these runs.
  const char* asan = std::getenv("ASAN_OPTIONS");
  game.environment = {{"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
  game.Run(door, game.Entry_Command(), 0, Day, Seed);
  game.delay_scale = "0";
  game.before_exec = nullptr;
  game.seccomp_filter = nullptr;
  game.environment.clear();
}

// The route played as the reference played it, followed from wait to wait; it stops held at
// its `stop_at`-th pause (counted from 1; 0 plays it to the end).
struct Followed_Route {
  enum class End { At_Pause, Ended, Not_Traced } end = End::Ended;
  std::vector<std::size_t> pauses;  // for each pause met, the prompts answered before it
};

Followed_Route Follow_Route(const Reference& reference, E2e_Driver& door, Wait_Follower& follow,
                            std::size_t stop_at) {
  Followed_Route route;
  std::size_t prompt = 0;
  for (;;) {
    switch (follow.Next(door)) {
      case Wait_Follower::Stop::Not_Traced:
        route.end = Followed_Route::End::Not_Traced;
        return route;
      case Wait_Follower::Stop::Ended:
        return route;
      case Wait_Follower::Stop::Key_Wait: {
        if (prompt >= reference.prompts.size()) {
          ADD_FAILURE() << "the visit asks more than the reference did:\n" << door.Screen().Dump();
          return route;
        }
        if (Prompt_Rows(door.Screen()) != reference.prompts[prompt].rows) {
          ADD_FAILURE() << "prompt " << prompt << " differs:\n" << door.Screen().Dump();
          return route;
        }
        door.Type(reference.prompts[prompt++].keys);
        break;
      }
      case Wait_Follower::Stop::Pause:
        route.pauses.push_back(prompt);
        if (route.pauses.size() == stop_at) {
          route.end = Followed_Route::End::At_Pause;
          return route;
        }
        break;
    }
  }
}

// Plays the route to its `n`-th pause, hangs up there, and checks what is left and the next
// visit. False when this machine does not let a test follow its child's system calls.
bool Drop_In_Pause(const Reference& reference, std::size_t n) {
  E2e_Game game(Game_Setup());
  E2e_Driver door(E2e_Driver::Mode::Pty);
  Wait_Follower follow;
  Start_Followed(game, door, follow);
  const Followed_Route route = Follow_Route(reference, door, follow, n);
  if (route.end == Followed_Route::End::Not_Traced) return false;
  if (route.end != Followed_Route::End::At_Pause) {
    ADD_FAILURE() << "the visit ended before its pause " << n;
    return true;
  }
  const std::size_t prompt = route.pauses.back();
  SCOPED_TRACE("hung up in pause " + std::to_string(n) + ", after " + std::to_string(prompt) +
               " prompts; the screen:\n" + door.Screen().Dump());
  const Files at_pause = Files_Of(game);
  door.Hang_Up();
  follow.Run_To_End(door);
  const std::optional<int> status = door.Wait_Exit(20s);
  if (!status) return true;
  EXPECT_LT(*status, 128) << "the program died of a signal instead of ending its visit";

  const Files left = Files_Of(game);
  EXPECT_EQ(left, at_pause) << "the exit steps had to store what the visit had not stored before "
                               "the pause: "
                            << Files_Differences(at_pause, left);
  const Files& before = reference.Before(prompt);
  const Files& after = reference.At(prompt);
  EXPECT_TRUE(at_pause == before || at_pause == after)
      << "the pause split a step: part of it was stored before the pause, part after it.\n"
      << "Against the prompt before: " << Files_Differences(before, at_pause)
      << "\nagainst the prompt after: " << Files_Differences(after, at_pause);
  Expect_No_Locks(game);
  for (const std::string& path : Temporary_Files(game))
    ADD_FAILURE() << "temporary file left behind: " << path;
  Expect_Whole(game);
  if (::testing::Test::HasFatalFailure()) return true;

  Play_Next_Visit(game);
  if (::testing::Test::HasFatalFailure()) return true;
  Expect_Next_Visit_Keeps(game, left.players, left.records);
  Expect_No_Locks(game);
  Expect_Whole(game);
  return true;
}

TEST(Dropped_Connection_In_A_Pause, Nothing_Left_For_The_Exit_Steps_And_No_Step_Split) {
  const Reference& reference = The_Reference();
  ASSERT_FALSE(reference.prompts.empty());
  const auto start = std::chrono::steady_clock::now();

  // Where the pauses are: the route played to its end, once.
  Followed_Route census;
  {
    E2e_Game game(Game_Setup());
    E2e_Driver door(E2e_Driver::Mode::Pty);
    Wait_Follower follow;
    Start_Followed(game, door, follow);
    census = Follow_Route(reference, door, follow, 0);
    if (census.end == Followed_Route::End::Not_Traced)
      GTEST_SKIP() << "this machine does not let a test follow its child's system calls (ptrace)";
    EXPECT_EQ(door.Wait_Exit(), 0);
    EXPECT_EQ(Files_Of(game), reference.final)
        << "the visit with real waits ended otherwise than the reference: "
        << Files_Differences(reference.final, Files_Of(game));
  }
  ASSERT_FALSE(census.pauses.empty());

  std::size_t dropped = 0;
  for (std::size_t n = 1; n <= census.pauses.size(); ++n) {
    const std::size_t prompt = census.pauses[n - 1];
    if (!Long_Run() && reference.Before(prompt) == reference.At(prompt)) continue;
    if (!Drop_In_Pause(reference, n))
      GTEST_SKIP() << "this machine does not let a test follow its child's system calls (ptrace)";
    ++dropped;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ drops    ] In pauses: " << dropped << " of " << census.pauses.size()
            << " pauses dropped, each followed by a next visit, in " << seconds << " s"
            << (Long_Run() ? " (long run)" : "") << "\n";
}

INSTANTIATE_TEST_SUITE_P(Ways, Dropped_Connection,
                         ::testing::Values(Drop::Pty_Closed, Drop::Sighup, Drop::Socket_Closed,
                                           Drop::Sigkill_At_Prompt, Drop::Sigkill_Mid_Step),
                         [](const ::testing::TestParamInfo<Drop>& param_info) {
                           return Drop_Name(param_info.param);
                         });

}  // namespace
}  // namespace murk::test
