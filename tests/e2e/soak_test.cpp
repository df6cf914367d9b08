// Many nodes at once: the real program on a pseudo-terminal per node, every node a different LORD
// player playing seeded visits one after another with waits off, all against one LORD directory
// and one module directory, across the daily rebuild. MURK_LONG_TESTS=1 runs 32 nodes of 20
// visits; otherwise 16 nodes of 6 visits. The first half of each node's visits is on day one, the
// second half on day two.
//
// Midnight: no day-two visit starts before the last day-one visit of every node has found its
// record; until then nodes run at their own pace, and after it the day-two visits start while the
// slower nodes are still inside their last day-one visit. That is what a clock shared by all
// nodes gives: a visit begun after midnight never sees the old date, a visit begun before it goes
// on across the rebuild.
//
// What a record must hold afterwards follows from two promises. The rebuild keeps only the
// rebuilding player's record (and sleepers'; nobody sleeps here), with its daily fields cleared;
// every other player starts the new day without a record. A visit whose record the rebuild
// dropped while the visit went on writes it again at its next save (Save_Player_Record finds it
// missing and appends it), with the daily counts started afresh and that visit as the day's
// first. So a player's record holds either the day-two visits alone, or those and the visit that
// went on across the rebuild, and the second is possible only for a player whose last day-one
// visit was still running when the rebuild began.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/lock_file.hpp"
#include "common/lord_player.hpp"
#include "common/player_db.hpp"
#include "common/player_record.hpp"
#include "common/sysop_log.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "support/e2e_game.hpp"
#include "support/soak_line.hpp"
#include "support/soak_visit.hpp"
#include "text/numbers.hpp"

namespace murk::test {
namespace {

using soak::Visit_Plan;
using soak::Visit_Seen;
using Clock = std::chrono::steady_clock;

constexpr const char* Day_One = "2026-03-10T21:00:00";
constexpr const char* Day_Two = "2026-03-11T09:00:00";
constexpr int Lord_Accounts = 150;
// MURKTALK.TXT: the trim keeps this many lines; a new file holds the default conversation.
constexpr std::size_t Gossip_Lines_Kept = 20;
constexpr std::size_t Default_Gossip_Lines = 18;

struct Soak_Size {
  int nodes;
  int visits;
  int Day_One_Visits() const { return visits / 2; }
};

Soak_Size Size() {
  const char* long_tests = std::getenv("MURK_LONG_TESTS");
  if (long_tests != nullptr && std::string_view(long_tests) == "1") return {32, 20};
  return {16, 6};
}

std::string Two_Digits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Node n plays LORD account 4n - 1: the players sit among accounts nobody plays, so a write at a
// wrong record shows. The real names nest (Soak Caller 1, 10, 100 ...): each is found inside the
// longer ones, as "John Smith" is inside "John Smithson", and still no player may get another's
// record.
int Account_Of(int node) {
  return 4 * (node - 1) + 3;
}
std::string Name_Of(int node) {
  return "Soak Walker " + Two_Digits(node);
}
std::string Real_Name_Of(int node) {
  return "Soak Caller " + std::to_string((node - 1) % 4 + 1) +
         std::string(static_cast<std::size_t>((node - 1) / 4), '0');
}

soak::Player_Start Start_Of(int node) {
  return {Name_Of(node),
          static_cast<std::int16_t>(1 + node % 12),
          40000 + 100 * node,
          30000 + 1000 * node,
          static_cast<std::int16_t>(10 + node),
          static_cast<std::int16_t>(5 + node)};
}

std::string Players_Text(int nodes) {
  std::string text;
  for (int account = 0; account < Lord_Accounts; ++account) {
    const int node = (account - 3) / 4 + 1;
    text += "[player]\n";
    if (account % 4 == 3 && node <= nodes) {
      const soak::Player_Start start = Start_Of(node);
      text += "Name = " + start.name + "\nReal_Name = " + Real_Name_Of(node) +
              "\nLevel = " + std::to_string(start.level) +
              "\nGold = " + std::to_string(start.gold) + "\nBank = " + std::to_string(start.bank) +
              "\nCharm = " + std::to_string(start.charm) +
              "\nGems = " + std::to_string(start.gems) + "\n";
    } else {
      const std::string number = std::to_string(1000 + account).substr(1);
      text += "Name = Idle Account " + number + "\nReal_Name = Idle Person " + number + "\n";
    }
  }
  return text;
}

// Opens once `count` arrivals have been reported.
class Gate {
 public:
  explicit Gate(int count) : missing_(count) {}
  void Arrive() {
    std::lock_guard lock(mutex_);
    if (--missing_ == 0) opened_.notify_all();
  }
  // False when the gate was still shut after `patience`.
  bool Wait(std::chrono::seconds patience = std::chrono::seconds(120)) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, patience, [&] { return missing_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  int missing_;
};

// The soak's two moments: midnight (every node's last day-one visit has found its record) and
// the end of the rebuild (a visit has shown its report).
struct Moments {
  explicit Moments(int nodes) : midnight(nodes) {}
  Gate midnight;
  Gate rebuilt{1};
};

// Callers inside the Lair at midnight: on every fourth node the caller sits at the Lair menu of
// their last day-one visit until the rebuild is over and only then plays the visit; on another
// fourth the caller waits there for midnight only, so their visit plays while the rebuild runs.
bool Lingers(int node) {
  return node % 4 == 1;
}
bool Plays_Through_Midnight(int node) {
  return node % 4 == 3;
}

struct Node_Run {
  std::vector<Visit_Seen> visits;
  std::string failure;
};

// One node: its visits one after another, each started as LORD starts an add-on (the drop file,
// then the 3RDPARTY.DAT command line with the node for its *).
void Run_Node(const E2e_Game& game, const std::string& command, int node, const Soak_Size& size,
              const std::vector<Visit_Plan>& plans, Moments& moments, Node_Run& run) {
  bool arrived = false;
  auto arrive = [&] {
    if (!arrived) moments.midnight.Arrive();
    arrived = true;
  };
  for (const Visit_Plan& plan : plans) {
    const bool day_one = plan.visit <= size.Day_One_Visits();
    const bool last_of_day_one = plan.visit == size.Day_One_Visits();
    try {
      if (!day_one && !moments.midnight.Wait()) throw std::runtime_error("midnight never came");
      standin::Info_Options info;
      info.connection = standin::Connection::Pty;
      standin::Write_Info(game.lord_dir, node, Account_Of(node), info);
      std::vector<std::string> argv = standin::Command_Argv(command, node);
      soak::Caller_Line line;
      const Clock::time_point started = Clock::now();
      line.Start({argv.at(0),
                  {argv.begin() + 1, argv.end()},
                  {{"MURK_DELAY_SCALE", "0"},
                   {"MURK_SEED", plan.seed},
                   {"MURK_DATE", day_one ? Day_One : Day_Two},
                   {"LC_ALL", "C"}},
                  {}});
      soak::Visit_Hooks hooks;
      hooks.past_start_up = [&](const Visit_Seen& seen) {
        if (seen.rebuilt) moments.rebuilt.Arrive();
        if (last_of_day_one) arrive();
      };
      hooks.read_gossip = [&] {
        const std::string path = game.module_dir + "MURKTALK.TXT";
        File_Lock lock = Lock_File(Lock_Context{}, path);
        return Read_File(path);
      };
      if (last_of_day_one && Lingers(node))
        hooks.at_menu = [&] {
          if (!moments.rebuilt.Wait()) throw std::runtime_error("the rebuild never came");
        };
      if (last_of_day_one && Plays_Through_Midnight(node))
        hooks.at_menu = [&] {
          if (!moments.midnight.Wait()) throw std::runtime_error("midnight never came");
        };
      Visit_Seen seen = soak::Play_Visit(line, plan, hooks);
      seen.started = started;
      seen.ended = Clock::now();
      for (const Player_Record& record :
           Read_All_Records(Lock_Context{}, game.module_dir + "MURKPLAY.DAT"))
        if (record.Real_Name() == Real_Name_Of(node)) seen.record_after = record;
      seen.lord_after = game.Lord(Account_Of(node));
      run.visits.push_back(std::move(seen));
    } catch (const std::exception& error) {
      run.failure = "node " + std::to_string(node) + ", visit " + std::to_string(plan.visit) +
                    ": " + error.what();
      break;
    }
  }
  arrive();
}

// The player's module record as their counts say it must be.
Player_Record Expected_Record(int node, const soak::Counts& counts) {
  Player_Record expected;
  expected.set_Real_Name(Real_Name_Of(node));
  expected.set_Lord_Name(Name_Of(node));
  expected.Player_Num() = static_cast<std::uint8_t>(Account_Of(node));
  expected.Spouse_Num() = -1;
  expected.Visits_Today() = static_cast<std::uint8_t>(counts.visits_today);
  expected.Wishes_Today() = static_cast<std::uint8_t>(counts.wishes_today);
  expected.Gold_Today() = counts.gold_today;
  expected.Charm_Today() = static_cast<std::int16_t>(counts.charm_today);
  expected.Gems_Today() = static_cast<std::int16_t>(counts.gems_today);
  return expected;
}

// The player's PLAYER.DAT record: as it was, with what the visits changed.
Lord_Player Expected_Lord(Lord_Player before, const soak::Counts& counts) {
  before.Gold() = counts.gold;
  before.Bank() = counts.bank;
  before.Charm() = static_cast<std::int16_t>(counts.charm);
  before.Gems() = static_cast<std::int16_t>(counts.gems);
  before.On_Now() = 1;
  return before;
}

std::string Describe(std::span<const std::uint8_t> bytes, std::span<const Field_Info> fields) {
  return standin::Describe_Record(bytes, fields);
}

template <std::size_t Size>
bool Same_Bytes(std::span<const std::uint8_t, Size> a, std::span<const std::uint8_t, Size> b) {
  return std::equal(a.begin(), a.end(), b.begin());
}

std::vector<std::string> Files_In(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A gossip entry the soak added, as the nodes saw it.
struct Gossip_Entry {
  int node;
  int order;  // its place among the node's own entries
  Clock::time_point sent, confirmed;
};

class Soak_Test : public ::testing::Test {
 protected:
  const Soak_Size size = Size();
  E2e_Game game{{.players = Players_Text(Size().nodes), .adjust_config = [](Igm_Config& config) {
                   config.Visits_Per_Day = soak::Visits_Per_Day;
                   config.Wishes_Per_Day = soak::Wishes_Per_Day;
                 }}};
  std::vector<std::vector<Visit_Plan>> plans;  // by node - 1
  std::vector<Node_Run> runs;                  // by node - 1
  std::vector<soak::Prediction> predictions;   // by node - 1, for the case that happened
  std::vector<bool> carried;                   // by node - 1: the day's counts restarted
  std::vector<Lord_Player> lord_before;
  std::string news_before;

  // Every visit of the node saw and left what the prediction says (nothing reported).
  bool Agrees(int node, const soak::Prediction& prediction) const;
  void Check_Visits();
  void Check_Records();
  void Check_Lord_Players();
  void Check_News();
  void Check_Gossip();
  void Check_Usage_File();
};

bool Soak_Test::Agrees(int node, const soak::Prediction& prediction) const {
  for (int visit = 1; visit <= size.visits; ++visit) {
    const Visit_Seen& seen = runs[node - 1].visits[visit - 1];
    const soak::Predicted_Visit& want = prediction.visits[visit - 1];
    if (seen.refused != want.refused || !(seen.wells == want.wells)) return false;
    const Lord_Player lord = Expected_Lord(lord_before[Account_Of(node)], want.after);
    if (!Same_Bytes<Lord_Player::Record_Size>(seen.lord_after.Bytes(), lord.Bytes())) return false;
    if (!seen.record_after) continue;
    const Player_Record expected = Expected_Record(node, want.after);
    if (!Same_Bytes<Player_Record::Record_Size>(seen.record_after->Bytes(), expected.Bytes()))
      return false;
  }
  return true;
}

void Soak_Test::Check_Visits() {
  // Exactly one visit rebuilt the database: a day-two visit that began before any other day-two
  // visit ended (the first to look at the date after midnight rebuilds).
  std::optional<std::pair<int, int>> rebuilder;
  int rebuilds = 0;
  for (int node = 1; node <= size.nodes; ++node)
    for (int visit = 1; visit <= size.visits; ++visit) {
      const Visit_Seen& seen = runs[node - 1].visits[visit - 1];
      EXPECT_EQ(seen.status, 0) << "node " << node << ", visit " << visit;
      if (!seen.rebuilt) continue;
      ++rebuilds;
      rebuilder = {node, visit};
      EXPECT_GT(visit, size.Day_One_Visits()) << "a day-one visit rebuilt: node " << node;
    }
  ASSERT_EQ(rebuilds, 1);
  const Clock::time_point rebuild_started =
      runs[rebuilder->first - 1].visits[rebuilder->second - 1].started;
  for (int node = 1; node <= size.nodes; ++node)
    for (int visit = size.Day_One_Visits() + 1; visit <= size.visits; ++visit)
      EXPECT_GT(runs[node - 1].visits[visit - 1].ended, rebuild_started)
          << "node " << node << ", visit " << visit << " ended before the rebuild began";

  // Which outcome each player had. A player's record lives through day one and is dropped by the
  // rebuild; then either the next visit starts a new one (fresh), or a visit that went on across
  // the rebuild wrote it back at a save after it, from which point the day's counts start afresh
  // (restarted). The restart point is wherever that visit's first save after the rebuild fell,
  // so every point is a candidate; the one that agrees with everything seen is the outcome, and
  // a restart only for a visit that went on past the start of the rebuild.
  const std::vector<Player_Record> records = game.Records();
  predictions.resize(static_cast<std::size_t>(size.nodes));
  carried.resize(static_cast<std::size_t>(size.nodes));
  for (int node = 1; node <= size.nodes; ++node) {
    SCOPED_TRACE("node " + std::to_string(node));
    const soak::Prediction fresh =
        soak::Predict(Start_Of(node), plans[node - 1], size.Day_One_Visits() + 1);
    std::vector<soak::Prediction> restarts;
    const std::size_t straddling_actions =
        plans[node - 1][size.Day_One_Visits() - 1].actions.size();
    for (std::size_t before = 0; before <= straddling_actions; ++before)
      restarts.push_back(soak::Predict(Start_Of(node), plans[node - 1], std::nullopt,
                                       soak::Restart{size.Day_One_Visits(), before}));
    auto record = std::find_if(records.begin(), records.end(), [&](const Player_Record& r) {
      return r.Real_Name() == Real_Name_Of(node);
    });
    if (record == records.end()) {
      ADD_FAILURE() << "no record for " << Real_Name_Of(node);
      predictions[node - 1] = fresh;
      continue;
    }
    auto agreeing = std::find_if(restarts.begin(), restarts.end(),
                                 [&](const soak::Prediction& p) { return Agrees(node, p); });
    const bool restarted = !Agrees(node, fresh) && agreeing != restarts.end();
    const Visit_Seen& last_day_one = runs[node - 1].visits[size.Day_One_Visits() - 1];
    if (restarted) {
      EXPECT_GT(last_day_one.ended, rebuild_started)
          << "the day's counts restarted in a visit that ended before the rebuild";
    }
    // A lingering caller's visit saved after the rebuild: its record must have come back.
    if (Lingers(node)) {
      EXPECT_TRUE(restarted) << "the record of a visit that went on across the rebuild is lost";
    }
    carried[node - 1] = restarted;
    predictions[node - 1] = restarted ? *agreeing : fresh;

    // Every visit went as the player's counts say it must: turned away or not, and at each wish
    // the well open or closed, with the count it showed and the amount it granted; and once it
    // was over, both records held what it and the visits before it had done. Only the rebuild
    // may have taken the module record away, after the last day-one visit.
    for (int visit = 1; visit <= size.visits; ++visit) {
      SCOPED_TRACE("visit " + std::to_string(visit));
      const Visit_Seen& seen = runs[node - 1].visits[visit - 1];
      const soak::Predicted_Visit& want = predictions[node - 1].visits[visit - 1];
      EXPECT_EQ(seen.refused, want.refused);
      EXPECT_EQ(seen.wells, want.wells);
      EXPECT_EQ(seen.gossip.size(), want.gossip.size());
      const Lord_Player lord = Expected_Lord(lord_before[Account_Of(node)], want.after);
      EXPECT_TRUE(Same_Bytes<Lord_Player::Record_Size>(seen.lord_after.Bytes(), lord.Bytes()))
          << "PLAYER.DAT after the visit\n"
          << Describe(seen.lord_after.Bytes(), Lord_Player::Fields) << "expected\n"
          << Describe(lord.Bytes(), Lord_Player::Fields);
      if (!seen.record_after) {
        EXPECT_TRUE(visit == size.Day_One_Visits() && !carried[node - 1])
            << "the module record was missing after the visit";
        continue;
      }
      const Player_Record expected = Expected_Record(node, want.after);
      EXPECT_TRUE(
          Same_Bytes<Player_Record::Record_Size>(seen.record_after->Bytes(), expected.Bytes()))
          << "the module record after the visit\n"
          << Describe(seen.record_after->Bytes(), Player_Record::Fields) << "expected\n"
          << Describe(expected.Bytes(), Player_Record::Fields);
    }
  }
}

void Soak_Test::Check_Records() {
  // One record for each player, none for anybody else, each holding exactly what that player's
  // own visits did.
  const std::vector<Player_Record> records = game.Records();
  EXPECT_EQ(records.size(), static_cast<std::size_t>(size.nodes));
  std::set<std::string> owners;
  for (const Player_Record& record : records)
    EXPECT_TRUE(owners.insert(record.Real_Name()).second)
        << "two records of " << record.Real_Name();
  for (int node = 1; node <= size.nodes; ++node) {
    const Player_Record expected = Expected_Record(node, predictions[node - 1].end);
    for (const Player_Record& record : records) {
      if (record.Real_Name() != Real_Name_Of(node)) continue;
      EXPECT_TRUE(Same_Bytes<Player_Record::Record_Size>(record.Bytes(), expected.Bytes()))
          << "node " << node << "'s record\n"
          << Describe(record.Bytes(), Player_Record::Fields) << "expected\n"
          << Describe(expected.Bytes(), Player_Record::Fields);
    }
  }
}

void Soak_Test::Check_Lord_Players() {
  // The players' PLAYER.DAT records changed by their own visits and in nothing else; every other
  // account is byte for byte as it was.
  std::map<int, int> node_of_account;
  for (int node = 1; node <= size.nodes; ++node)
    node_of_account[Account_Of(node)] = node;
  for (int account = 0; account < Lord_Accounts; ++account) {
    Lord_Player expected = lord_before[static_cast<std::size_t>(account)];
    if (auto found = node_of_account.find(account); found != node_of_account.end())
      expected = Expected_Lord(expected, predictions[found->second - 1].end);
    const Lord_Player after = game.Lord(account);
    EXPECT_TRUE(Same_Bytes<Lord_Player::Record_Size>(after.Bytes(), expected.Bytes()))
        << "PLAYER.DAT record " << account << "\n"
        << Describe(after.Bytes(), Lord_Player::Fields) << "expected\n"
        << Describe(expected.Bytes(), Lord_Player::Fields);
  }
}

void Soak_Test::Check_News() {
  // LOGNOW.TXT: what LORD had, then whole items only, each an empty line and its own three lines;
  // each player's items are the ones their wishes made, in the order they made them.
  const std::string news = Read_File(game.lord_dir + "LOGNOW.TXT");
  ASSERT_EQ(news.substr(0, news_before.size()), news_before);
  const std::vector<std::string> lines = Split_Lines(news.substr(news_before.size()));
  std::string rule = "`0  ";
  for (int i = 0; i < 17; ++i)
    rule += "--==";
  std::map<std::string, int> node_of_headline;
  for (int node = 1; node <= size.nodes; ++node)
    node_of_headline["  `0" + Name_Of(node) +
                     " `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!"] = node;
  std::vector<std::vector<soak::News_Item>> items(static_cast<std::size_t>(size.nodes));
  for (std::size_t at = 0; at < lines.size(); at += 4) {
    auto node =
        at + 3 < lines.size() ? node_of_headline.find(lines[at + 1]) : node_of_headline.end();
    if (lines[at] != " " || node == node_of_headline.end() || lines[at + 3] != rule) {
      std::string text;
      for (std::size_t i = at; i < std::min(at + 4, lines.size()); ++i)
        text += lines[i] + "\n";
      ADD_FAILURE() << "LOGNOW.TXT: not a whole news item of one wish at item line " << at << ":\n"
                    << text;
      return;
    }
    items[static_cast<std::size_t>(node->second - 1)].push_back({lines[at + 1], lines[at + 2]});
  }
  for (int node = 1; node <= size.nodes; ++node)
    EXPECT_EQ(items[node - 1], predictions[node - 1].news) << "node " << node << "'s news";
}

using Gossip_Index = std::map<std::string, Gossip_Entry>;

// The soak's entries in a gossip file, in file order. Each entry is a speaker line and its text
// line; anything else may only be the default conversation the file started with, before them.
std::vector<const Gossip_Entry*> Entries_In(const std::vector<std::string>& lines,
                                            const Gossip_Index& added, const std::string& where) {
  std::vector<const Gossip_Entry*> entries;
  if (lines.size() % 2 != 0) ADD_FAILURE() << where << ": an odd number of lines";
  for (std::size_t at = 0; at + 1 < lines.size(); at += 2) {
    const std::string& text = lines[at + 1];
    auto entry = text.rfind("  `0", 0) == 0 ? added.find(text.substr(4)) : added.end();
    if (entry == added.end()) {
      if (!entries.empty() || lines[at].find("Soak Walker") != std::string::npos)
        ADD_FAILURE() << where << ", line " << at + 1 << ": not a whole entry of the soak:\n"
                      << lines[at] << "\n"
                      << text;
      continue;
    }
    EXPECT_EQ(lines[at], "  `0" + Name_Of(entry->second.node) + " `3said:")
        << where << ", line " << at + 1;
    entries.push_back(&entry->second);
  }
  return entries;
}

// Entries in a file stand in the order they were added: never one before another that was
// surely added earlier, and each node's in its own order.
void Check_Order(const std::vector<const Gossip_Entry*>& entries, const std::string& where) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      EXPECT_FALSE(entries[j]->confirmed < entries[i]->sent)
          << where << ": an entry of node " << entries[j]->node
          << " stands after a newer one of node " << entries[i]->node;
      if (entries[i]->node == entries[j]->node) {
        EXPECT_LT(entries[i]->order, entries[j]->order) << where;
      }
    }
}

// An entry that is not in a file is lost there when an entry added surely before it still is: the
// trim drops the oldest entries only.
void Check_Not_Lost(const std::string& text, const Gossip_Entry& entry,
                    const std::vector<const Gossip_Entry*>& entries, const std::string& where) {
  if (std::find(entries.begin(), entries.end(), &entry) != entries.end()) return;
  auto older = std::find_if(entries.begin(), entries.end(), [&](const Gossip_Entry* there) {
    return there->confirmed < entry.sent;
  });
  EXPECT_TRUE(older == entries.end())
      << where << ": \"" << text << "\" is missing, though an entry added before it is there";
}

void Soak_Test::Check_Gossip() {
  // MURKTALK.TXT holds the newest entries only, as many as the trim keeps. That holds for the file
  // at the end and for the file as read right after each entry was added.
  Gossip_Index added;
  std::vector<int> count_of_node(static_cast<std::size_t>(size.nodes) + 1);
  for (int node = 1; node <= size.nodes; ++node)
    for (const Visit_Seen& seen : runs[node - 1].visits)
      for (const soak::Gossip_Seen& gossip : seen.gossip)
        added[gossip.text] = {node, count_of_node[node]++, gossip.sent, gossip.confirmed};
  std::size_t predicted = 0;
  for (const soak::Prediction& prediction : predictions)
    for (const soak::Predicted_Visit& visit : prediction.visits)
      predicted += visit.gossip.size();
  EXPECT_EQ(added.size(), predicted);

  for (int node = 1; node <= size.nodes; ++node)
    for (const Visit_Seen& seen : runs[node - 1].visits)
      for (const soak::Gossip_Seen& gossip : seen.gossip) {
        const std::string where = "MURKTALK.TXT right after \"" + gossip.text + "\"";
        const std::vector<std::string> lines = Split_Lines(gossip.file_after);
        // More only for a moment: another node's entry added and not yet trimmed.
        EXPECT_GE(lines.size(), Gossip_Lines_Kept) << where;
        const std::vector<const Gossip_Entry*> entries = Entries_In(lines, added, where);
        Check_Order(entries, where);
        Check_Not_Lost(gossip.text, added.at(gossip.text), entries, where);
      }

  const std::vector<std::string> lines = Split_Lines(Read_File(game.module_dir + "MURKTALK.TXT"));
  ASSERT_EQ(lines.size(), std::min(Gossip_Lines_Kept, Default_Gossip_Lines + 2 * added.size()));
  const std::vector<const Gossip_Entry*> entries = Entries_In(lines, added, "MURKTALK.TXT");
  EXPECT_EQ(entries.size(), std::min(added.size(), Gossip_Lines_Kept / 2));
  Check_Order(entries, "MURKTALK.TXT");
  for (const auto& [text, entry] : added)
    Check_Not_Lost(text, entry, entries, "MURKTALK.TXT");
  // Each node's entries there are its last ones.
  for (int node = 1; node <= size.nodes; ++node) {
    const auto there = std::count_if(entries.begin(), entries.end(),
                                     [&](const Gossip_Entry* e) { return e->node == node; });
    for (const Gossip_Entry* e : entries)
      if (e->node == node) {
        EXPECT_GE(e->order, count_of_node[node] - there) << "node " << node;
      }
  }
}

void Soak_Test::Check_Usage_File() {
  // MK-USAGE.TXT, written by the last visit to leave: the three reports, each its header and one
  // row per record of the database in database order, then the trailer.
  const std::vector<Player_Record> records = game.Records();
  const std::vector<std::string> lines = Split_Lines(Read_File(game.module_dir + "MK-USAGE.TXT"));
  const std::size_t rows = records.size();
  ASSERT_EQ(lines.size(), 3 * (6 + rows) + 3);
  auto row_fields = [](const std::string& row, std::size_t name_width) {
    std::vector<std::string> fields;
    std::istringstream in(row.substr(std::min(name_width, row.size())));
    for (std::string field; in >> field;)
      fields.push_back(field);
    return fields;
  };
  for (int report = 1; report <= 3; ++report) {
    const std::size_t top = static_cast<std::size_t>(report - 1) * (6 + rows);
    if (report > 1) {
      EXPECT_EQ(lines[top - 1], " ");
    }
    EXPECT_NE(lines[top].find("Murkhollow IGM:"), std::string::npos) << lines[top];
    EXPECT_NE(lines[top].find("Warriors Usage Report #" + std::to_string(report) + ":"),
              std::string::npos)
        << lines[top];
    EXPECT_EQ(lines[top + 3].substr(0, 9), "LORD Name") << lines[top + 3];
    for (std::size_t line : {top + 1, top + 4})
      EXPECT_EQ(lines[line].find_first_not_of("= "), std::string::npos) << lines[line];
    const std::size_t name_width = report == 1 ? 22 : 23;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string& row = lines[top + 5 + i];
      const Player_Record& r = records[i];
      EXPECT_EQ(row.substr(0, name_width), Left_Justify(r.Lord_Name(), name_width)) << row;
      const std::vector<std::string> fields = row_fields(row, name_width);
      ASSERT_EQ(fields.size(), report == 3 ? 5u : report == 2 ? 5u : 6u) << row;
      if (report == 1) {
        EXPECT_EQ(fields[3], Format_Commas(r.Charm_Today())) << row;
        EXPECT_EQ(fields[4], Format_Commas(r.Gems_Today())) << row;
      } else if (report == 2) {
        EXPECT_EQ(fields[1], std::to_string(r.Visits_Today())) << row;
        EXPECT_EQ(fields[2], Format_Commas(r.Gold_Today())) << row;
        EXPECT_EQ(fields[4], std::to_string(r.Wishes_Today())) << row;
      } else {
        EXPECT_EQ(fields[0], std::to_string(r.Player_Num())) << row;
        EXPECT_EQ(fields[1], "NO") << row;
      }
    }
  }
  const std::size_t trailer = lines.size() - 4;
  EXPECT_EQ(lines[trailer], " ");
  EXPECT_EQ(lines[trailer + 1].rfind("   MURKHOL3.EXE:  Completed file update at:  ", 0), 0u)
      << lines[trailer + 1];
  EXPECT_NE(lines[trailer + 2].find("March 11, 2026."), std::string::npos) << lines[trailer + 2];
  EXPECT_EQ(lines[trailer + 3], " ");
}

TEST_F(Soak_Test, Many_Nodes_Across_The_Daily_Rebuild_Lose_And_Cross_Nothing) {
  for (int account = 0; account < Lord_Accounts; ++account)
    lord_before.push_back(game.Lord(account));
  news_before = Read_File(game.lord_dir + "LOGNOW.TXT");
  const std::vector<std::string> lord_files = Files_In(game.lord_dir);
  const std::vector<std::string> module_files = Files_In(game.module_dir);
  const std::string command = game.Entry_Command();
  ASSERT_FALSE(command.empty());

  plans.resize(static_cast<std::size_t>(size.nodes));
  for (int node = 1; node <= size.nodes; ++node)
    for (int visit = 1; visit <= size.visits; ++visit)
      plans[node - 1].push_back(soak::Make_Plan(node, visit));

  runs.resize(static_cast<std::size_t>(size.nodes));
  Moments moments(size.nodes);
  const Clock::time_point started = Clock::now();
  {
    std::vector<std::jthread> nodes;
    for (int node = 1; node <= size.nodes; ++node)
      nodes.emplace_back([&, node] {
        Run_Node(game, command, node, size, plans[node - 1], moments, runs[node - 1]);
      });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  int played = 0, refused = 0, amulets = 0, failures = 0;
  for (const Node_Run& run : runs) {
    for (const Visit_Seen& seen : run.visits) {
      ++played;
      refused += seen.refused;
      amulets += seen.amulet;
    }
    if (!run.failure.empty()) {
      ++failures;
      ADD_FAILURE() << run.failure;
    }
  }
  std::cout << "[ soak     ] " << size.nodes << " nodes x " << size.visits << " visits: " << played
            << " visits played in " << seconds << " s (" << refused << " turned away, " << amulets
            << " by the amulet), " << failures << " nodes failed\n";
  RecordProperty("wall_seconds", std::to_string(seconds));
  RecordProperty("visits_played", played);
  RecordProperty("node_failures", failures);
  ASSERT_EQ(failures, 0);

  Check_Visits();
  ASSERT_EQ(predictions.size(), static_cast<std::size_t>(size.nodes));
  const auto carried_count = std::count(carried.begin(), carried.end(), true);
  std::cout << "[ soak     ] " << carried_count
            << " players were inside their last day-one visit at the rebuild and started "
               "the new day's counts in it\n";
  RecordProperty("carried_over_rebuild", static_cast<int>(carried_count));
  Check_Records();
  Check_Lord_Players();
  Check_News();
  Check_Gossip();
  Check_Usage_File();

  // No lock file, temporary file or half-made database is left in either directory: each holds
  // what it held before plus the files the visits make (among them the folder of the locks'
  // permanent files).
  std::vector<std::string> lord_expected = lord_files;
  lord_expected.emplace_back(Gate_Folder);
  for (int node = 1; node <= size.nodes; ++node)
    lord_expected.push_back("INFO." + std::to_string(node));
  std::vector<std::string> module_expected = module_files;
  for (const char* made : {"MK-USAGE.TXT", "MURKBACK.DAT", "MURKPLAY.DAT", "MURKTALK.TXT",
                           "MURKTIME.DAT", Log_File_Name})
    module_expected.emplace_back(made);
  module_expected.emplace_back(Gate_Folder);
  std::sort(lord_expected.begin(), lord_expected.end());
  std::sort(module_expected.begin(), module_expected.end());
  EXPECT_EQ(Files_In(game.lord_dir), lord_expected);
  EXPECT_EQ(Files_In(game.module_dir), module_expected);

  // The sysop's log holds each visit's start and end as whole lines, however many nodes wrote at
  // once, and no other line (nothing went wrong).
  int began = 0;
  int ended = 0;
  for (const std::string& line : Read_Lines(game.module_dir + Log_File_Name, 1000)) {
    const bool starts = line.find(": visit began: player ") != std::string::npos;
    const bool ends = line.find(": visit ended, exit code 0") != std::string::npos;
    EXPECT_TRUE(starts || ends) << line;
    EXPECT_TRUE(line.rfind("20", 0) == 0 && line.find(" murkhol3[") == 19) << line;
    began += starts;
    ended += ends;
  }
  EXPECT_EQ(began, size.nodes * size.visits);
  EXPECT_EQ(ended, size.nodes * size.visits);

  // The backup, refreshed at every start-up, is a whole copy: whole records, all of players.
  const std::string backup = Read_File(game.module_dir + "MURKBACK.DAT");
  EXPECT_EQ(backup.size() % Player_Record::Record_Size, 0u);
  std::set<std::string> real_names;
  for (int node = 1; node <= size.nodes; ++node)
    real_names.insert(Real_Name_Of(node));
  for (const Player_Record& record : standin::Read_Module_Records(game.module_dir + "MURKBACK.DAT"))
    EXPECT_EQ(real_names.count(record.Real_Name()), 1u) << record.Real_Name();
}

}  // namespace
}  // namespace murk::test
