/*
 * Grants one wish per visit to the well and keeps count of the wishes made in a day. Wishing_Well
 * shows the menu and reads a key; keys A to K raise a number through Amount_Wish, keys L to S
 * change a state through Status_Wish. Both change the LORD player and the module record in memory
 * and describe what they did in a Wish_Visit. Wishing_Well then counts the wish if it took effect,
 * stores everything, and only after that prints the report from the same Wish_Visit. The functions
 * at the end work out amounts and limits without touching the session.
 */
#include "lair/wishing_well.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Wishing_Well looks only at whether this is Amount, which calls for Wish_Report. Status and
// Refused are both told through the status screen.
enum class Outcome { Amount, Status, Refused };

// Picks the screen in Wish_Status_Text. None belongs to the amount wishes, which have no such
// screen. Invalid alone does not say whether the wish was counted: a refused wish is not, a flirt
// wish with nothing to give back is.
enum class Status_Kind {
  None,
  Horse,
  Fairy,
  Bard,
  Sex_Change,
  Flirt_Bard,
  Flirt_Violet,
  High_Spirits,
  Weird_Event,
  Children,
  Invalid
};

// What one wish did, for the report at the end of the visit.
struct Wish_Visit {
  std::string wish_name;
  // Holds the complete phrase with its colour codes and number, ready to be put after "You are
  // granted".
  std::string granted_text = " ";
  // Signed: above zero for a raise, zero for no change, below zero when a stat over its cap was
  // brought down to it.
  std::int32_t grant = 0;
  Outcome outcome = Outcome::Amount;
  Status_Kind status = Status_Kind::None;
  // Whether the wish uses up one of the day's wishes. It starts as false, so a wish that leaves it
  // alone costs nothing.
  bool counts = false;
  // Set only when the class is 1 to 3 and uses were added. Wish_Report depends on that when it
  // turns the class into a table index.
  bool skill_granted = false;
  bool free_healing = false;
  // This and had_fairy keep the state from before the wish, which the wish itself overwrites; the
  // report needs it to tell a replacement from a first one.
  bool had_horse = false;
  bool had_fairy = false;
  // The number of children granted, 1 to 4. Children_Wish uses it less 1 as an index, so it must
  // stay within that range.
  int kids_kind = 1;
};

// How an amount wish is named and told, keys A to K in order.
struct Amount_Words {
  const char* name;
  const char* granted;  // after "`$" and the number; nullptr where the wish words it itself
  const char* news;     // news line 2 after the number; nullptr: the wish makes no news
  // The player's own line and the news line choose their number format separately. Strength, for
  // example, has commas in the first and none in the second.
  bool granted_commas;
  bool news_commas;
};

constexpr std::array<Amount_Words, 11> Amount_Wishes = {{
    {"Max Hit-Points", " `0Max Hit-Points", " `%Max Hit-Points.", false, false},
    {"Strength Points", " `0Strength Points", " `%Strength Points.", true, false},
    {"Defense Points", " `0Defense Points", " `%Defense Points.", false, false},
    {"Charm Points", " `0Charm Points", " `%Charm Points.", true, false},
    {"Hit-Points", " `%temporary `0Hit_points", nullptr, false, false},
    {"Gems", " `%sparkling `0Gems", " `%Gems.", false, false},
    {"Gold Coins", " `0Gold Coins", " `%Gold Coins.", true, true},
    {"Experience Points", " `0Experience Points", " `%Experience Points.", true, true},
    {"Forest Fights", " `0Forest Fights", " `%Forest Fights.", true, false},
    {"Player Fights", nullptr, " `%Player Fights.", false, false},
    {"Skill Use Points", nullptr, " `%Skill Use Points.", false, false},
}};

// Gold and experience by level, levels 1 to 13.
constexpr std::array<Well_Fortune, 13> Fortunes = {{
    {200, 50},
    {600, 200},
    {1500, 500},
    {10000, 4000},
    {40000, 10000},
    {80000, 40000},
    {120000, 60000},
    {300000, 150000},
    {525000, 375000},
    {1000000, 1000000},
    {2000000, 2000000},
    {4000000, 4000000},
    {2000000, 5000000},
}};

// The skill-use wish by Class 1, 2, 3.
constexpr std::array<const char*, 3> Skill_Granted = {
    " `!Death Knight `0Use Points", " `!Mystical `0Use Points", " `!Thieving `0Use Points"};
constexpr std::array<const char*, 3> Skill_Totals = {" `!Death Knight `%Skill Use Points.",
                                                     " `!Mystical `%Skill Use Points.",
                                                     " `!Thieving `%Skill Use Points."};

std::string Well_Headline(const Session& session, bool comma) {
  return "  `0" + session.lord.Name() +
         (comma ? " `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!"
                : " `%visited the `@Wishing Well `%over at `#\"Murkhollow.\" `0!");
}

// A daily counter of the module record follows the grant, also when the grant is negative.
void Add_To_Counter(Field_Ref<std::uint8_t> counter, std::int32_t grant) {
  // Chosen for one-byte counters: when a plain function and a template fit equally well, the plain
  // one wins. Wider counters go to the template below and are simply added to.
  Count_Up(counter, grant);
}
template <typename T>
void Add_To_Counter(Field_Ref<T> counter, std::int32_t grant) {
  counter += grant;
}
// Stands in for a daily counter where a wish has none, so that Raise can serve temporary hit
// points as well; adding to it does nothing.
struct No_Counter {};
void Add_To_Counter(No_Counter, std::int32_t) {}

// The wish's grant, applied to the stat and its daily counter.
template <typename Stat, typename Counter>
std::int32_t Raise(Stat stat, Counter counter, const Wish_Amount& amount) {
  // The grant is worked out from the stat before it changes, and the same figure then goes to stat
  // and counter, so the two move together. It can be negative, and callers have to expect that.
  const std::int32_t grant = Wish_Grant(stat, amount);
  stat += grant;
  Add_To_Counter(counter, grant);
  return grant;
}

std::string Number_Text(std::int32_t value, bool commas) {
  return commas ? Format_Commas(value) : std::to_string(value);
}

// Before a gold or experience wish, a level below 1 becomes 1 and a negative amount on hand 1.
template <typename Stat>
void Mend_Before_Fortune(Lord_Player& lord, Stat stat) {
  // Runs before the amount is looked up, so the corrected level is the one that picks the row in
  // Fortunes. A player at level 0 with -500 gold becomes level 1 with 1 gold and, after the grant
  // of 200, has 201. Both corrections stay in the player's record.
  if (lord.Level() < 1) lord.Level() = 1;
  if (stat < 0) stat = 1;
}

// Looks up the wording and the amount for the key, applies the grant and leaves the phrase for the
// report in the visit. The key must be A to K, since it is used as an index into Amount_Wishes
// without a check. News is written here, but the player sees nothing until Wish_Report.
void Amount_Wish(Session& session, Wish_Visit& visit, char key) {
  Lord_Player& lord = session.lord;
  Player_Record& player = session.player;
  const Amount_Words& words = Amount_Wishes[static_cast<std::size_t>(key - 'A')];
  visit.wish_name = words.name;
  if (key == 'G') Mend_Before_Fortune(lord, lord.Gold());
  if (key == 'H') Mend_Before_Fortune(lord, lord.Experience());
  const Wish_Amount amount = Amount_Of_Wish(key, lord.Level());
  // A reference, so each assignment in the switch lands in the visit, where Wish_Report reads it.
  std::int32_t& grant = visit.grant;
  std::string granted = words.granted ? words.granted : "";
  switch (key) {
    case 'A':
      grant = Raise(lord.Hit_Max(), player.Max_Hp_Today(), amount);
      break;
    case 'B':
      grant = Raise(lord.Strength(), player.Strength_Today(), amount);
      break;
    case 'C':
      grant = Raise(lord.Defense(), player.Defense_Today(), amount);
      break;
    case 'D':
      grant = Raise(lord.Charm(), player.Charm_Today(), amount);
      break;
    case 'E':
      grant = Raise(lord.Hit_Points(), No_Counter{}, amount);
      // Tested after the grant. At level 3 the grant is 24: a player with 20 of 100 hit points
      // reaches 44 and is then filled up to 100, while one with 95 of 100 ends at 119 and keeps
      // the surplus. The reported grant is 24 in both cases, and the filling up is told separately
      // as a free healing.
      if (lord.Hit_Points() < lord.Hit_Max()) {
        lord.Hit_Points() = lord.Hit_Max();
        visit.free_healing = true;
      }
      break;
    case 'F':
      grant = Raise(lord.Gems(), player.Gems_Today(), amount);
      break;
    case 'G':
      grant = Raise(lord.Gold(), player.Gold_Today(), amount);
      break;
    case 'H':
      grant = Raise(lord.Experience(), player.Exp_Today(), amount);
      break;
    case 'I':
      grant = Raise(lord.Forest_Fights(), player.Forest_Fights_Today(), amount);
      break;
    case 'J':
      grant = Raise(lord.Player_Fights(), player.Player_Fights_Today(), amount);
      // Fights taken down to the cap are still taken; the player is told of none.
      grant = std::max(grant, 0);
      // The number is part of this phrase, so the general line after the switch must not put
      // another in front of it for key J. A grant of 0 takes the last form and reads as 0 Player
      // Fights.
      granted = grant == 1   ? "`$One `0Player Fight"
                : grant == 2 ? "`$Two `0Player Fights"
                             : "`$" + std::to_string(grant) + " `0Player Fights.";
      break;
    case 'K': {
      // Class 1 to 3 becomes 0 to 2, used both to choose the field and to index the skill tables.
      // The range is tested before either use.
      const int skill = lord.Class() - 1;
      if (skill >= 0 && skill < 3) {
        Field_Ref<std::int8_t> uses = skill == 0   ? lord.Uses_Death_Knight()
                                      : skill == 1 ? lord.Uses_Mystical()
                                                   : lord.Uses_Thieving();
        // Uses above the cap are left as they are: the wish takes nothing away.
        grant = std::max(Wish_Grant(uses, amount), 0);
        // Raise is not used here because it would also apply a negative grant, and no daily
        // counter is kept for skill uses.
        uses += grant;
        visit.skill_granted = grant > 0;
        granted = Skill_Granted[static_cast<std::size_t>(skill)];
      } else {
        // A class LORD does not know has no skill-use field to raise.
        grant = 0;
        granted = " `0Skill Use Points";
      }
      break;
    }
    default:
      break;
  }
  visit.granted_text =
      key == 'J' ? granted : "`$" + Number_Text(grant, words.granted_commas) + granted;
  // A wish that raised nothing is neither counted nor put in the news, even if it brought a stat
  // down to its cap. This is what lets the report promise another wish the same day. Temporary hit
  // points do count, but have no news wording and so stay out of the news.
  if (grant <= 0) return;
  visit.counts = true;
  if (words.news)
    Write_News(session, Well_Headline(session, true),
               "  `0The Genie granted the warrior `$" + Number_Text(grant, words.news_commas) +
                   words.news);
}

// For a wish that can't be granted. The callers test for this before they change anything, so a
// refused wish leaves the player as he was and costs none of the day's wishes.
void Refuse(Wish_Visit& visit) {
  visit.outcome = Outcome::Refused;
  visit.status = Status_Kind::Invalid;
  visit.counts = false;
}

void Grant(Wish_Visit& visit, Status_Kind kind) {
  visit.status = kind;
  visit.counts = true;
}

// The limit is tested before the children are added, so a player just under Stat_Cap may go past
// it by up to three. Show_Well brings such a count back to the cap the next time the well is
// shown.
void Children_Wish(Session& session, Wish_Visit& visit) {
  Lord_Player& lord = session.lord;
  if (lord.Kids() >= Stat_Cap) {
    Refuse(visit);
    return;
  }
  lord.Kids() += visit.kids_kind;
  Count_Up(session.player.Kids_Today(), visit.kids_kind);
  // The class word is set afresh before the news line is built from it.
  session.Set_Class_Word();
  const std::string& word = session.Class_Word;
  static constexpr std::array<const char*, 4> Openings = {
      "  `!The `#", "  `!The `$LUCKY `#", "  `!The `0LUCKY `#", "  `!The `0LUCKY `#"};
  static constexpr std::array<const char*, 4> Endings = {
      " `!was granted `$ONE `%Orphan `!by the `@Well's `0Genie`%!",
      " `!was granted `$TWO `%Orphans `!by the `@Well's `0Genie`%!!",
      " `!was granted `$THREE `%Orphans `!by the `@Well's `0Genie`%!!",
      " `!was granted `$FOUR `%Orphans `!by the `@Well's `0Genie`%!!"};
  // One to four children become index 0 to 3 into both tables, which have to keep the same order
  // and length.
  const auto kind = static_cast<std::size_t>(visit.kids_kind - 1);
  Write_News(session, Well_Headline(session, true), Openings[kind] + word + Endings[kind]);
  Grant(visit, Status_Kind::Children);
}

void Horse_Bonus(Session& session) {
  Lord_Player& lord = session.lord;
  // The bonus is worked out from the fights the player has before it is added: 20 fights bring 5
  // more. When it comes to nothing, neither the line nor this second piece of news about the horse
  // appears.
  const std::int32_t bonus = Horse_Bonus_Fights(lord.Forest_Fights());
  if (bonus <= 0) return;
  Door_Blank_Lines(session.door, 1);
  lord.Forest_Fights() += bonus;
  Count_Up(session.player.Forest_Fights_Today(), bonus);
  Door_Print_Line(session.door, "`!    You `$GAIN `@" + Format_Commas(bonus) + " `0Forest Fights.");
  Write_News(session, Well_Headline(session, true),
             "  `0The warrior's wish for a `!Horse`0 was granted.");
}

void Horse_Wish(Session& session, Wish_Visit& visit) {
  Lord_Player& lord = session.lord;
  // Noted before the field is overwritten. An owner's wish is not refused: the horse is replaced,
  // the wish counts and the bonus fights may follow all the same.
  visit.had_horse = lord.Horse() == 1;
  lord.Horse() = 1;
  Write_News(session, Well_Headline(session, false),
             "  `0The lucky warrior got a silver stallion `%-- `!and a new saddle.");
  Grant(visit, Status_Kind::Horse);
  Horse_Bonus(session);
}

void Fairy_Wish(Session& session, Wish_Visit& visit) {
  // As with the horse, the old state is kept for the report and the wish counts even for an owner.
  // The fairy is held in session.info and not in the LORD player, so Wishing_Well has to store it
  // with a separate call.
  visit.had_fairy = session.info.Fairy;
  session.info.Fairy = true;
  Write_News(session, Well_Headline(session, true),
             "  `0The lucky warrior was granted a `!Fairy `0by the Genie.");
  Grant(visit, Status_Kind::Fairy);
}

void Status_Wish(Session& session, Wish_Visit& visit, char key) {
  Lord_Player& lord = session.lord;
  // Set before the switch so that Refuse can still replace it with Refused.
  visit.outcome = Outcome::Status;
  switch (key) {
    case 'L':
      Children_Wish(session, visit);
      break;
    case 'M':
      Horse_Wish(session, visit);
      break;
    case 'N':
      // The bard can only sing again if he has sung today. Otherwise there is nothing to give
      // back, and the wish is refused without being counted.
      if (lord.Bard_Sang() != Lord_Yes) return Refuse(visit);
      lord.Bard_Sang() = 0;
      Grant(visit, Status_Kind::Bard);
      break;
    case 'O':
      Fairy_Wish(session, visit);
      break;
    case 'P':
      // Counted even when there was no flirt to give back.
      Grant(visit, session.Is_Female ? Status_Kind::Flirt_Bard : Status_Kind::Flirt_Violet);
      // Grant has already marked the wish as counted, and this part changes only the screen. Using
      // Refuse here would also take the count back.
      if (lord.Flirted_Inn() == Lord_Yes)
        lord.Flirted_Inn() = 0;
      else
        visit.status = Status_Kind::Invalid;
      break;
    case 'Q':
      // The new sex is worked out from the LORD record, not from the session's flag, and then
      // written to both so that they agree. A stored value other than Lord_Female is taken as male
      // and becomes female.
      session.Is_Female = lord.Sex() != Lord_Female;
      lord.Sex() = session.Is_Female ? Lord_Female : 0;
      Grant(visit, Status_Kind::Sex_Change);
      break;
    case 'R':
      // A state that is already on can't be granted twice. This wish and the weird event are
      // refused for any nonzero value, before the field is written.
      if (lord.High_Spirits() != 0) return Refuse(visit);
      lord.High_Spirits() = 1;
      Grant(visit, Status_Kind::High_Spirits);
      break;
    case 'S':
      if (lord.Weird_Event() != 0) return Refuse(visit);
      lord.Weird_Event() = Lord_Yes;
      Grant(visit, Status_Kind::Weird_Event);
      break;
    default:
      break;
  }
}

// Draws the menu with notices on what the player already has, so that a wish is not made in vain.
// It is not purely a display: a number of children above the cap is corrected and stored here as
// well.
void Show_Well(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::uint8_t wishes_today = session.player.Wishes_Today();
  Door_Title(door, "  `#The Wishing Well");
  Door_Print_Line(door, "  `#Notice:  `!You are allowed to make up to `$" +
                            std::to_string(session.config.Wishes_Per_Day) + " `%Wishes per Day.");
  if (wishes_today > 0) {
    Door_Print_Line(door, "  `!You have been granted `$" + std::to_string(wishes_today) +
                              " `%Wishes `!so far today.");
    Door_Blank_Lines(door, 1);
  }
  session.door.Door_Delay(2000);
  Door_Print_Line(door,
                  "  `0As you approach this `!mystical well, `0you feel the power that lies ");
  Door_Print_Line(door, "  `0sleeping beneath the secrets of its being!  You wish for `%... ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$(`@A`$) `!Max Hit-Points         `$(`@B`$) `!Strength");
  Door_Print_Line(door, "  `$(`@C`$) `!Defense                `$(`@D`$) `!Charm");
  Door_Print_Line(door, "  `$(`@E`$) `!Hit-Points             `$(`@F`$) `!Gems");
  Door_Print_Line(door, "  `$(`@G`$) `!Gold Coins             `$(`@H`$) `!Experience Points");
  Door_Print_Line(door, "  `$(`@I`$) `!Forest Fights          `$(`@J`$) `0TWO `!Player Fights");
  Door_Print_Line(door, "  `$(`@K`$) `0TWO `!Skill Uses         `$(`@L`$) `!Adopt Children ");
  Door_Print_Line(door, "  `$(`@M`$) `!Horse                  `$(`@N`$) `!Hear Bard Sing Again");
  Door_Print_Line(
      door, session.Is_Female
                ? "  `$(`@O`$) `!Fairy                  `$(`@P`$) `!Flirt with `0Bard `!Again"
                : "  `$(`@O`$) `!Fairy                  `$(`@P`$) `!Flirt with `0Violet `!Again");
  Door_Print_Line(door, "  `$(`@Q`$) `!Sex Change             `$(`@R`$) `!High Spirits");
  Door_Print_Line(
      door,
      "  `$(`@S`$) `!Weird Event in Forest  `$(`@0`$) `!Abort Wish `%-- `0(Use `%Zero `0key)");
  Door_Blank_Lines(door, 1);
  if (lord.Horse() == 1)
    Door_Print_Line(door, "      `0Notice:  `#You `!ALREADY `0have a `!Horse.");
  if (session.info.Fairy)
    Door_Print_Line(door, "      `0Notice:  `#You `!ALREADY `0have a `!Fairy.");
  // True from Stat_Cap upwards, the same point at which Children_Wish refuses, so the notice warns
  // of a wish that would fail. The count is printed before it is cut back, so the player sees the
  // old figure once.
  if (lord.Kids() > Stat_Cap - 1) {
    Door_Print_Line(door, "      `0Notice:  `#You currently have `%" + Format_Commas(lord.Kids()) +
                              " `!Children.");
    if (lord.Kids() > Stat_Cap) {
      lord.Kids() = Stat_Cap;
      Store_Lord_Player_On(session);
    }
  }
  // A warning for key N, which is refused in this state.
  if (lord.Bard_Sang() == 0)
    Door_Print_Line(door, "      `0You have `@NOT `0heard the `$Bard Sing `0at the Inn today yet.");
  // A warning for key P. Unlike the bard's song, that wish would be counted and still bring
  // nothing.
  if (lord.Flirted_Inn() == 0)
    Door_Print_Line(
        door, session.Is_Female
                  ? "      `0You have `@NOT `0Flirted with `$Seth Able `0at the Inn today yet."
                  : "      `0You have `@NOT `0Flirted with `$Violet `0at the Inn today yet.");
  if (lord.High_Spirits() != 0)
    Door_Print_Line(door, "      `!\"High Spirits\" in Forest `0is already enabled for you.");
  if (lord.Weird_Event() == Lord_Yes)
    Door_Print_Line(door, "      `!\"Weird Event in Forest\"  `0is already enabled for you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Wishing Well: `%(`![`0Options: `$ABCDEFGHIJKLMNOPQRS0`!]`%)");
  Door_Print(door, "    `!What is your choice, `$" + lord.Name() + "?`!: `@");
}

void Children_Hope(Terminal& door) {
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!As you make your wish for a `$Child, `!you hope that the `0Well's ");
  Door_Print_Line(
      door, "  `$Genie `!will grant you a `0SPECIAL `!blessing `%-- `$Twins or Triplets`%!! ");
  Door_Print_Line(door, "  `!You wonder briefly if just maybe you might get `#Quadruplets? ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You wait hopefully `%... ... ... ... ");
}

// Nothing has been applied and Wishes_Today has not been raised at this point, so backing out
// costs no wish.
void Abort_Wish(Session& session) {
  Terminal& door = session.door;
  session.door.Door_Delay(1500);
  Door_Print_Line(door, "  `!Usage of the `0Wishing Well `!was aborted by user.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Returning you to the `!Main Lair Menu.  `0Come back again ");
  Door_Print_Line(door, "  `0sometime later today when you are ready to make a wish.");
  Door_Blank_Lines(door, 2);
  Save_Player_Record(session);
  Door_More(door);
}

void Waste_Wish(Session& session) {
  Door_Print_Line(session.door, "       `#Fine! Waste your one wish!");
  Door_Blank_Lines(session.door, 2);
  Save_Player_Record(session);
}

// The sign of the grant chooses among raised, brought down to the cap and unchanged, and the last
// two promise another wish because Amount_Wish did not count them. Player fights and skill uses
// never show as decreased, since their grants are held at zero or more. The line with the granted
// phrase follows in all three cases.
void Wish_Report(Session& session, const Wish_Visit& visit) {
  Terminal& door = session.door;
  const std::string& name = visit.wish_name;
  Door_Blank_Lines(door, 1);
  if (visit.grant > 0) {
    Door_Print_Line(door, "  `0Your `$" + name + " `0were `!increased`%!!");
  } else if (visit.grant < 0) {
    const char* rule = "  `#============================================================ ";
    Door_Print_Line(door, "  `#Your `$" + name + " `0were `@decreased.  `%No reward today.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, rule);
    Door_Print_Line(door, "  `!  Since your `0" + name + " `!were above-range, and were  ");
    Door_Print_Line(door, "  `!  reduced, you are granted permission to make a different ");
    Door_Print_Line(door, "  `!  wish the next time you visit the `0Wishing Well `!today.");
    Door_Print_Line(door, rule);
  } else {
    const char* rule = "  `#======================================================== ";
    Door_Print_Line(door, "  `#Your `$" + name + " `0were not changed. `%No reward today.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, rule);
    Door_Print_Line(door, "  `!  Since you got `%Zero `0" + name + ", `!you are granted ");
    Door_Print_Line(door, "  `!  permission to make a different wish the next time ");
    Door_Print_Line(door, "  `!  you visit the `0Wishing Well `!today.");
    Door_Print_Line(door, rule);
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "       `!You are granted " + visit.granted_text + ", `$" +
                            session.lord.Name() + "`%.");
  // The class is turned into an index again without a range test; the flag vouches for it, as it
  // is set only for classes 1 to 3. The uses are read from the player after the grant, so the
  // figure is the new total.
  if (visit.skill_granted) {
    const Lord_Player& lord = session.lord;
    const auto skill = static_cast<std::size_t>(lord.Class() - 1);
    const std::int8_t uses = skill == 0   ? lord.Uses_Death_Knight()
                             : skill == 1 ? lord.Uses_Mystical()
                                          : lord.Uses_Thieving();
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "       `%You now have `$" + std::to_string(uses) + Skill_Totals[skill]);
  }
  if (visit.free_healing) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "      `0You were granted a `$Free Healing `0as well.");
  }
}

void Invalid_Wish_Text(Terminal& door) {
  Door_Print_Line(door, "  `#Invalid Wish made.  You get `0NOTHING!  `#Go Away now, Idiot!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!You wished for something which could not be granted.");
  Door_Print_Line(door, "    `!Or you wished for something you already have.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!You may try another wish later today.  Be smarter that time.");
  Door_Blank_Lines(door, 1);
}

void Feel_Stupid(Terminal& door) {
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You feel `#STUPID, `%having wished for something you already had`0!");
}

void Children_Text(Session& session, const Wish_Visit& visit) {
  Terminal& door = session.door;
  // The default stands for four children, the largest number Children_Of_Draw is meant to give.
  // The totals printed below come from the records after the wish and so include the new children.
  switch (visit.kids_kind) {
    case 1:
      Door_Print_Line(door, "  `0Your wish was granted!   You now have `!ONE `0new `!Child!");
      Door_Print_Line(door, "  `%The Genie made you happy with his wondrous magic.");
      break;
    case 2:
      Door_Print_Line(door,
                      "  `0Your special wish was granted!   You now have `!TWO `0new `!Kids!");
      Door_Print_Line(door, "  `%The Genie gave you `0Twins!  `%He was generous today, you think.");
      break;
    case 3:
      Door_Print_Line(door,
                      "  `0Your special wish was granted!   You now have `!THREE `0new `!Kids!");
      Door_Print_Line(
          door, "  `%The Genie gave you `0Triplets!!  `%He was `!VERY `%generous today to you.");
      break;
    default:
      Door_Print_Line(door,
                      "  `0Your special wish was granted!   You now have `!FOUR `0new `!Kids!");
      Door_Print_Line(
          door, "  `%The `$Genie `%gave you `0Quadruplets!!  `%He was `!VERY `%generous today.");
      Door_Print_Line(door,
                      "  `#\"Have fun doing all those diaper changes,\" `6the `$Genie `6says. ");
      break;
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "      `!You now have `$" + Format_Commas(session.lord.Kids()) + " `%Children.");
  Door_Print_Line(door, "      `!You have adopted `0" +
                            std::to_string(session.player.Kids_Today()) +
                            " `#Orphan Kids `!today.");
}

// Tells the result of a status wish that has already been applied and stored. Session fields
// therefore show the new state, as with the new sex, and what was there before has to come from
// the visit.
void Wish_Status_Text(Session& session, const Wish_Visit& visit) {
  Terminal& door = session.door;
  const char* bard_return =
      "     `0Your wish is granted.  You may return to the `@LORD Inn, `0and ";
  switch (visit.status) {
    case Status_Kind::None:
      break;
    case Status_Kind::Horse:
      Door_Print_Line(door, "    `0You now have a `!Horse!  `0It is a beautiful `!White Stallion.");
      if (visit.had_horse) {
        Door_Blank_Lines(door, 1);
        Door_Print_Line(door, "    `!Your `%old `0Horse `!was replaced with a new, healthy one.");
        Feel_Stupid(door);
      }
      break;
    case Status_Kind::Fairy:
      Door_Print_Line(door, "    `0You now have a little Golden `!Fairy!");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door,
                      "    `!In some situations, he can save you from the `@Grim Reaper `!when ");
      Door_Print_Line(door,
                      "    `!you have been killed`%!!  So take really `0GOOD `!care of him`%!!");
      if (visit.had_fairy) {
        Door_Blank_Lines(door, 1);
        Door_Print_Line(door, "    `!Your `%old `0Fairy `!was replaced with a new, stronger one.");
        Feel_Stupid(door);
      }
      break;
    case Status_Kind::Bard:
      Door_Print_Line(door, bard_return);
      Door_Print_Line(door, "     `!Seth Able `0will be happy to Sing for you once more today. ");
      break;
    case Status_Kind::Sex_Change:
      Door_Print_Line(door, "     `0Your wish was granted.  Your `%Gender `0has been changed. ");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, session.Is_Female ? "  `0Congratulations.  You are now a `%woman."
                                              : "  `0Congratulations.  You are now a `%man.");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `%Your armour has been magically altered to fit your new body`0!");
      Door_Print_Line(door, "  `%Naturally, you check yourself out in a nearby mirror. `@<G> ");
      // Written as the news is told: nothing waits between the change and this screen, so a
      // caller who hangs up cannot come between them.
      Write_News(session, Well_Headline(session, false),
                 "  `0The warrior was granted a `%Sex Change.  `!Weird wish, that one.");
      break;
    case Status_Kind::Flirt_Bard:
      Door_Print_Line(door, bard_return);
      Door_Print_Line(door, "     `!Seth Able `0will be happy to Flirt with you once more today. ");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(
          door, "     `%If the bard is married, good luck trying to get anywhere with him`%!!");
      break;
    case Status_Kind::Flirt_Violet:
      Door_Print_Line(door, bard_return);
      Door_Print_Line(door,
                      "     `!Lady Violet `0will be happy to Flirt with you once more today. ");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door,
                      "     `%If she is married, and you meet up with `#Grizelda `%at the `@Inn,");
      Door_Print_Line(door, "     `%that's `@NOT `%the IGM's fault`0!!");
      break;
    case Status_Kind::High_Spirits:
      Door_Print_Line(door, "     `0Your wish is granted.  You now have `!\"High Spirits.\" ");
      Door_Print_Line(door, "     `0You can visit `$Jennie `0in the `@LORD `%Forest today.");
      break;
    case Status_Kind::Weird_Event:
      Door_Print_Line(door, "     `0Your wish is granted.  You now have an `!\"Weird Event.\" ");
      Door_Print_Line(door, "     `0When you return to the `%Forest, `0the Angels will sing.");
      break;
    case Status_Kind::Children:
      Children_Text(session, visit);
      break;
    case Status_Kind::Invalid:
      Invalid_Wish_Text(door);
      break;
  }
}

}  // namespace

// Lets the player in while wishes are left for the day. Each entry allows one pass through
// Wishing_Well, so another wish means coming here again. Past the limit the player reads that the
// well is closed and goes back, except that a session for which Author_Sysop() holds is taken on
// to Wishing_Well after the notices.
void Well_Entry(Session& session) {
  Terminal& door = session.door;
  Save_Player_Record(session);
  if (Well_Open(session.player.Wishes_Today(), session.config.Wishes_Per_Day)) {
    Wishing_Well(session);
    Door_More(door);
    return;
  }
  Door_Title(door, "  `#WHOA PARDNER`%!!  `!The `0Wishing Well `!is now `#closed`%!");
  Door_Print_Line(door, "  `0You are only allowed `$" +
                            std::to_string(session.config.Wishes_Per_Day) +
                            " `!Wishes per Day`%!  `0Don't be greedy now!");
  Door_Print_Line(door, "  `0You have made `!" + std::to_string(session.player.Wishes_Today()) +
                            " `%Wishes `0so far today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You realize that you have used all of your `!Wishes `%for today.");
  Door_Print_Line(door, "  `%Reluctantly, you turn away from the `$Wishing Well, `%but you ");
  Door_Print_Line(door, "  `%can hardly wait until tomorrow, when you can make new `%wishes`0! ");
  if (session.Author_Sysop()) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0SPECIAL NOTICE: `!Personal usage code. For use ONLY by IGM author.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `!Harbor Lantern Player is granted repeat access to ");
    Door_Print_Line(door, "    `!the `0Wishing Well.  `!Have fun making your wishes. ");
    Save_Player_Record(session);
    Door_Blank_Lines(door, 1);
    Door_More(door);
    Wishing_Well(session);
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Wishing_Well(Session& session) {
  Terminal& door = session.door;
  Show_Well(session);
  // The keys are the prompt's option text as it stands, closing codes and all, so "`", "!" and
  // "]" are taken too: they waste the wish.
  const char key = Door_Get_Choice(door, "ABCDEFGHIJKLMNOPQRS0`!]");
  Door_Echo_Choice(door, key);
  // These keys must be dealt with before the wishes are told apart by letter. In ASCII, 0 and !
  // come before A, so they would pass the test for K or below and give a negative index in
  // Amount_Wish.
  if (key == '0') return Abort_Wish(session);
  if (key == '`' || key == '!' || key == ']') return Waste_Wish(session);

  Wish_Visit visit;
  if (key == 'L') {
    // Drawn before the hopeful text and the delay, and kept in the visit. Status_Wish only applies
    // the number and draws nothing itself.
    visit.kids_kind = Children_Of_Draw(session.random.Draw(Children_Draws) + 1);
    Children_Hope(door);
  }
  session.door.Door_Delay(1500);
  if (key <= 'K')
    Amount_Wish(session, visit, key);
  else
    Status_Wish(session, visit, key);

  // What the wish granted, its count and its news (but the sex change's, written with the screen
  // that tells of it) are stored before anything is shown, and before the pause in which a fairy
  // is given to LORD (which reads it from the drop file): a caller who hangs up in it has neither
  // a free fairy nor a lost wish.
  if (visit.counts) Count_Up(session.player.Wishes_Today(), 1);
  // Stored whether or not the wish counted, because a wish that brought a stat down to its cap has
  // changed the player without being counted.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  if (visit.status == Status_Kind::Fairy) Store_Info(session);

  Door_Blank_Lines(door, 1);
  // Only one of the two speaks for a given wish: amount wishes leave the status at None, and
  // status wishes set the outcome to something other than Amount.
  if (visit.outcome == Outcome::Amount) Wish_Report(session, visit);
  if (visit.status != Status_Kind::None) Wish_Status_Text(session, visit);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// With 3 wishes a day the well is open after 0, 1 or 2 of them and closed after the third. A
// setting of 0 keeps it closed.
bool Well_Open(int wishes_today, int wishes_per_day) {
  return wishes_today < wishes_per_day;
}

// Levels outside the table take the nearest row: level 0 reads the row for level 1, and level 20
// the row for level 13.
Well_Fortune Fortune_At_Level(int level) {
  return Fortunes[static_cast<std::size_t>(std::clamp<int>(level, 1, Fortunes.size()) - 1)];
}

// Gives the three parts that Wish_Grant works with: the amount before limits, the most that one
// wish may bring, and the cap of the stat. The level is widened to 64 bits first so that the
// multiplications can't overflow, and the result is brought between 0 and Max_Gold before it is
// narrowed again.
Wish_Amount Amount_Of_Wish(char key, int level) {
  const std::int64_t at_level = level;
  // A level below nothing brings nothing: no wish takes away.
  auto amount = [](std::int64_t base, std::int32_t most, std::int32_t cap) {
    return Wish_Amount{static_cast<std::int32_t>(std::clamp<std::int64_t>(base, 0, Max_Gold)), most,
                       cap};
  };
  switch (key) {
    case 'A':
      // Seven and a half per level, fraction cut off: level 3 gives 22, level 4 gives 30, and
      // level 5 gives 37, which the second figure then limits to 30.
      return amount(Cut_Fraction(at_level, 15, 2), 30, Stat_Cap);
    case 'B':
      return amount(at_level * 6, 35, Stat_Cap);
    case 'C':
      return amount(at_level * 15, 60, Stat_Cap);
    case 'D':
      return amount(at_level * 12, 36, Stat_Cap);
    case 'E':
      return amount(at_level * 8, 40, Stat_Cap);
    case 'F':
      return amount(at_level * 10, 60, Stat_Cap);
    case 'G':
      // The 0 in the middle means that one wish has no upper limit of its own. The table already
      // sets the size, and only the cap still applies.
      return amount(Fortune_At_Level(level).gold, 0, Max_Gold);
    case 'H':
      return amount(Fortune_At_Level(level).experience, 0, Max_Gold);
    case 'I':
      return amount(at_level * 5, 25, Stat_Cap);
    case 'J':
      // Two fights at any level, fewer only if the cap is closer than that.
      return amount(2, 0, Stat_Cap);
    case 'K':
      return amount(2, 0, Skill_Use_Cap);
    default:
      return amount(0, 0, 0);
  }
}

// Bounded_Change first fits the amount to the room under the cap, and then the limit for one wish
// applies. A strength wish at level 6 asks for 36 and gets 35; with room for 10, it gets 10. For a
// stat already above its cap the change is negative, and it passes through whole because the limit
// is only tested from above.
std::int32_t Wish_Grant(std::int32_t stat, const Wish_Amount& amount) {
  const std::int32_t grant = Bounded_Change(stat, amount.base, amount.cap, 0, Add_Capped);
  return amount.most > 0 && grant > amount.most ? amount.most : grant;
}

// Each number of children covers five draws: 1 to 5 give one child, 6 to 10 two, 11 to 15 three
// and 16 to 20 four. Children_Draws must not go above 20, or the result would run past the four
// entries of the tables in Children_Wish.
int Children_Of_Draw(int draw) {
  return (draw - 1) / 5 + 1;
}

std::int32_t Horse_Bonus_Fights(std::int32_t fights) {
  // A quarter of 3 fights is 0.75 and would round up to 1, so it is this test that keeps the bonus
  // from players with 3 or fewer. At or above the cap the answer is 0 as well, so that a wish for
  // a horse never takes fights away. In between, halves go to the even number: 4 fights give 1, 6
  // give 2 and 10 also give 2.
  if (fights <= 3 || fights >= Stat_Cap) return 0;
  return Bounded_Change(fights, static_cast<std::int32_t>(Round_Half_Even(fights, 1, 4)), Stat_Cap,
                        0, Add_Capped);
}

}  // namespace murk
