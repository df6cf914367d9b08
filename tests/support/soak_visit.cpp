/*
 * Plans a caller's visit, plays it through the program's menus on a Caller_Line, and works out
 * separately what the visits should leave behind. Make_Plan's result feeds both Play_Visit and
 * Predict, so what was seen can be compared with what was predicted. The action helpers each start
 * and end with the Lair menu waiting for a key, which lets a plan's actions follow one another in
 * any order. Predict only does arithmetic on running counts, carried from one visit to the next in
 * the order of the plans.
 */
#include "support/soak_visit.hpp"

#include <algorithm>
#include <array>
#include <random>

#include "text/numbers.hpp"

namespace murk::test::soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t Max_Gold = 2000000000;
constexpr std::int32_t Stat_Cap = 32000;

// The gold wish's grant by LORD level 1..12.
constexpr std::array<std::int32_t, 12> Gold_By_Level = {
    200, 600, 1500, 10000, 40000, 80000, 120000, 300000, 525000, 1000000, 2000000, 4000000};

constexpr std::array<const char*, 8> Gossip_Words = {
    "the vault smells of onions", "Conan owes me a drink", "Alec cheats at dice",
    "the well was kind today",    "someone took my boots", "Zelda sees everything",
    "the inn beds are lumpy",     "watch out for Leilani"};

std::string two_digits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

std::int32_t number_of(std::string text) {
  std::erase(text, ',');
  return Text_To_Int(text);
}

// The count in "You have been granted N Wishes so far today." when the well shows it.
int wishes_shown(const std::string& screen) {
  static constexpr std::string_view Lead = "You have been granted ";
  std::size_t at = screen.find(Lead);
  if (at == std::string::npos) return 0;
  return Text_To_Int(std::string_view(screen).substr(at + Lead.size()));
}

// Waits for a menu's choice line, which follows the menu's own title line.
void At_Choice(Caller_Line& line, std::string_view menu) {
  // The waits run in turn because each starts where the last one ended: the title, then the
  // prompt, then its end after the text between them. A key typed after this meets a menu that is
  // ready for it.
  line.Advance({menu});
  line.Advance({"What is your choice, "});
  line.Advance({"?: "});
}

Well_Seen Make_Wish(Caller_Line& line, char key) {
  Well_Seen well;
  line.Type("W");
  Caller_Line::Seen seen = line.Advance({"Wishing Well: (", "Wishing Well is now closed"});
  if (seen.index == 0) {
    well.open = true;
    well.wishes_before = wishes_shown(seen.before);
    line.Advance({"What is your choice, "});
    line.Advance({"?: "});
    line.Type(std::string(1, key));
    line.Advance({"You are granted "});
    // The text up to the next blank is the number, so "You are granted 1,500 Gold" gives "1,500"
    // and then 1500.
    well.granted = number_of(line.Advance({" "}).before);
  }
  At_Choice(line, "Lair Menu: (");
  return well;
}

void Deposit(Caller_Line& line, std::int32_t amount) {
  line.Type("U");
  At_Choice(line, "ATM Service:  (");
  line.Type("D");
  line.Advance({"Deposit how much Gold? "});
  line.Type(std::to_string(amount) + "\r");
  line.Advance({"You DEPOSITED " + Format_Commas(amount) + " Gold Coins."});
  At_Choice(line, "ATM Service:  (");
  line.Type("Q");
  At_Choice(line, "Lair Menu: (");
}

Gossip_Seen Add_Gossip(Caller_Line& line, const std::string& text, const Visit_Hooks& hooks) {
  Gossip_Seen gossip{text, {}, {}, {}};
  line.Type("T");
  At_Choice(line, "Lair Gossip Options:");
  line.Type("A");
  line.Advance({"Please tell us your gossip:"});
  // Taken before the text is typed, and confirmed only after the notice, so the two times enclose
  // the program's handling of the line.
  gossip.sent = Clock::now();
  line.Type(text + "\r");
  line.Advance({"Re-displaying Conversations Menu in 4 seconds."});
  gossip.confirmed = Clock::now();
  gossip.file_after = hooks.read_gossip();
  At_Choice(line, "Lair Gossip Options:");
  line.Type("Q");
  At_Choice(line, "Lair Menu: (");
  return gossip;
}

}  // namespace

Visit_Plan Make_Plan(int node, int visit) {
  // The same node and visit give the same plan on each run: node 3, visit 12 seeds with 3012. The
  // draws happen in a fixed order, so adding or moving one changes the rest of the plan. Seeds of
  // different nodes stay apart while visit is below 1000.
  std::mt19937 draw(static_cast<std::uint32_t>(node * 1000 + visit));
  Visit_Plan plan;
  plan.node = node;
  plan.visit = visit;
  plan.seed = std::to_string(node * 100 + visit);
  const int count = static_cast<int>(draw() % 4);
  for (int i = 0; i < count; ++i) {
    Action action;
    // 0..3 is a wish, 4..6 a deposit and 7..9 gossip.
    const std::uint32_t kind = draw() % 10;
    if (kind < 4) {
      action.kind = Action::Kind::Wish;
      action.wish = "GDF"[draw() % 3];
    } else if (kind < 7) {
      action.kind = Action::Kind::Deposit;
      action.amount = static_cast<std::int32_t>(1 + draw() % 900);
    } else {
      action.kind = Action::Kind::Gossip;
      // Node, visit and item number tell the lines apart even when the same words are drawn.
      action.text = "Node " + two_digits(node) + " visit " + two_digits(visit) + " item " +
                    std::to_string(i + 1) + ": " + Gossip_Words[draw() % Gossip_Words.size()];
    }
    plan.actions.push_back(std::move(action));
  }
  plan.exit_key = draw() % 2 == 0 ? 'L' : 'X';
  return plan;
}

Visit_Seen Play_Visit(Caller_Line& line, const Visit_Plan& plan, const Visit_Hooks& hooks) {
  Visit_Seen seen;
  Caller_Line::Seen start = line.Advance({"Compile Date:", "hopelessly lost in the Dark Forest"});
  seen.rebuilt = start.before.find("Executing Save_Player_Data.") != std::string::npos;
  // Runs for a refused visit too, since the refusal is handled only below.
  hooks.past_start_up(seen);
  if (start.index == 1) {
    seen.refused = true;
    seen.status = line.Finish();
    return seen;
  }
  // Two ways in: the entrance menu, where A leads to the Lair, or the Lair menu directly, which is
  // accepted only if the Green Amulet was mentioned on the way.
  Caller_Line::Seen entrance = line.Advance({"Enter_IGM: (", "Lair Menu: ("});
  if (entrance.index == 0) {
    line.Advance({"What is your choice, "});
    line.Advance({"?: "});
    line.Type("A");
    line.Advance({"Lair Menu: ("});
  } else {
    seen.amulet = entrance.before.find("Green Amulet") != std::string::npos;
    if (!seen.amulet)
      throw Line_Error("the Lair menu came without the stranger or the amulet:\n" + line.Tail());
  }
  line.Advance({"What is your choice, "});
  line.Advance({"?: "});
  hooks.at_menu();
  for (const Action& action : plan.actions) {
    switch (action.kind) {
      case Action::Kind::Wish:
        seen.wells.push_back(Make_Wish(line, action.wish));
        break;
      case Action::Kind::Deposit:
        Deposit(line, action.amount);
        break;
      case Action::Kind::Gossip:
        seen.gossip.push_back(Add_Gossip(line, action.text, hooks));
        break;
    }
  }
  line.Type(std::string(1, plan.exit_key));
  seen.status = line.Finish();
  return seen;
}

Prediction Predict(const Player_Start& start, const std::vector<Visit_Plan>& plans,
                   std::optional<int> fresh_from, std::optional<Restart> restarted) {
  Prediction prediction;
  Counts c;
  c.gold = start.gold;
  c.bank = start.bank;
  c.charm = start.charm;
  c.gems = start.gems;
  const std::int32_t level = std::clamp<std::int32_t>(start.level, 1, 12);
  const std::string headline =
      "  `0" + start.name + " `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!";
  for (const Visit_Plan& plan : plans) {
    if (fresh_from && plan.visit == *fresh_from) {
      c.visits_today = c.wishes_today = 0;
      c.gold_today = c.charm_today = c.gems_today = 0;
    }
    Predicted_Visit& visit = prediction.visits.emplace_back();
    // The visit counts even when refused. A refused visit plays no actions but still gets its
    // after counts.
    visit.refused = ++c.visits_today > Visits_Per_Day;
    const std::vector<Action> actions = visit.refused ? std::vector<Action>{} : plan.actions;
    // The first save after the rebuild starts the day's counts afresh, with this visit as the
    // day's first.
    auto restart_before = [&](std::size_t action) {
      // before_action equal to the number of actions is reached by the call after the loop, as a
      // reset at the end of the visit.
      if (!restarted || plan.visit != restarted->visit || action != restarted->before_action)
        return;
      c.visits_today = 1;
      c.wishes_today = 0;
      c.gold_today = c.charm_today = c.gems_today = 0;
    };
    for (std::size_t index = 0; index < actions.size(); ++index) {
      restart_before(index);
      const Action& action = actions[index];
      switch (action.kind) {
        case Action::Kind::Wish: {
          Well_Seen& well = visit.wells.emplace_back();
          // A closed well is still recorded, as in Play_Visit, but grants nothing.
          if (c.wishes_today >= Wishes_Per_Day) break;
          well.open = true;
          well.wishes_before = c.wishes_today;
          std::string detail = "  `0The Genie granted the warrior `$";
          if (action.wish == 'G') {
            // Level 4 gives 10000, but with 1999995000 gold in hand only the 5000 up to Max_Gold.
            well.granted =
                std::min(Gold_By_Level[static_cast<std::size_t>(level - 1)], Max_Gold - c.gold);
            c.gold += well.granted;
            c.gold_today += well.granted;
            detail += Format_Commas(well.granted) + " `%Gold Coins.";
          } else if (action.wish == 'D') {
            // The smallest of the three applies: level 2 gives 24, level 5 would give 60 but stops
            // at 36, and charm 10 below Stat_Cap leaves 10.
            well.granted = std::min({level * 12, Stat_Cap - c.charm, 36});
            c.charm += well.granted;
            c.charm_today += well.granted;
            detail += std::to_string(well.granted) + " `%Charm Points.";
          } else {
            well.granted = std::min({level * 10, Stat_Cap - c.gems, 60});
            c.gems += well.granted;
            c.gems_today += well.granted;
            detail += std::to_string(well.granted) + " `%Gems.";
          }
          // A wish that grants nothing at the cap uses up no wish and makes no news.
          if (well.granted > 0) {
            ++c.wishes_today;
            prediction.news.push_back({headline, detail});
          }
          break;
        }
        case Action::Kind::Deposit:
          // Conan's fee, 1% of the balance (cut), comes first. Players never run short of the
          // few hundred coins a deposit takes.
          c.bank -= c.bank / 100;
          // With 1250 in the bank and 300 deposited, the fee is 12 and the balance 1250 - 12 + 300
          // = 1538.
          c.gold -= action.amount;
          c.bank += action.amount;
          break;
        case Action::Kind::Gossip:
          visit.gossip.push_back(action.text);
          break;
      }
    }
    restart_before(actions.size());
    visit.after = c;
  }
  prediction.end = c;
  return prediction;
}

}  // namespace murk::test::soak
