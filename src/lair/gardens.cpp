/*
 * Plays one meeting in the gardens and settles it in charm, experience or a lay point. After
 * Garden_Entry_Check has let the player in, Gardens_Of_Lust spends the day's visit, picks the
 * partner by the player's sex and asks for an approach; viewing the stats is the one choice that
 * leads back to the menu. The approaches take their amounts from the rule functions at the end of
 * the code. What was really granted or lost goes to both the LORD record and the day's counters,
 * and both are stored before the closing pause.
 */
#include "lair/gardens.hpp"

#include <algorithm>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/lair_state.hpp"
#include "lair/stats.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The McCour of the other sex whom the player meets, and how the texts speak of them.
struct Partner {
  const char* name;
  const char* subject;  // he / she
  const char* object;   // him / her
  const char* capital;  // He / She
};
// Gardens_Of_Lust holds a reference to one of these two for the whole scene, which works because
// they live as long as the program.
constexpr Partner Arthur = {"Arthur", "he", "him", "He"};
constexpr Partner Leilani = {"Leilani", "she", "her", "She"};

void Introduction(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Gardens Of Lust");
  Door_Print_Line(door, "  `!You walk down a dark tunnel whose walls are trees, their branches ");
  Door_Print_Line(door, "  `!woven so closely together that hardly any light gets through.  At ");
  Door_Print_Line(door,
                  "  `!its end you step out into a `0beautiful garden, `!and beside the path ");
  Door_Print_Line(door, "  `!stands a `$golden plaque `!that reads:");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "                        `#The Gardens Of Lust");
  Door_Blank_Lines(door, 1);
  if (session.Is_Female) {
    Door_Print_Line(door, "  `!The sweet scent of the flowers stirs something deep inside you, ");
    Door_Print_Line(door, "  `!and your heart beats faster as you stroll along the flower beds. ");
    Door_Print_Line(door,
                    "  `!On a marble bench sits a handsome man, who rises as you come near. ");
    Door_Print_Line(door, "  `!\"I am `#Arthur McCour, `0Alec's `!brother,\" he says with a bow, ");
    Door_Print_Line(door, "  `!and with a warm smile he begins to speak: ");
  } else {
    Door_Print_Line(door, "  `!The sweet scent of the flowers stirs something deep inside you, ");
    Door_Print_Line(door, "  `!and your blood runs warmer as you stroll along the flower beds. ");
    Door_Print_Line(door,
                    "  `!On a marble bench sits a lovely woman, who rises as you come near. ");
    Door_Print_Line(door,
                    "  `!\"I am `#LeiLani McCour, `0Alec's `!sister,\" she says with a curtsy, ");
    Door_Print_Line(door, "  `!and with a warm smile she begins to speak: ");
  }
  Door_Blank_Lines(door, 1);
  if (session.Is_Female) {
    Door_Print_Line(door, "                            `0Enter a maiden,");
    Door_Print_Line(door, "                            `0Leave as a woman!");
  } else {
    Door_Print_Line(door, "                            `0Enter a boy,");
    Door_Print_Line(door, "                            `0Leave as a man!");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "    `#\"Hello there, `$" + session.lord.Name() + "`#, Enjoying our gardens`%?`#\" ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// Shows the menu apart from the introduction, so it can be asked again after the stats screen. It
// echoes the key and leaves acting on it to the caller. The key string has to stay in step with
// the switch in Gardens_Of_Lust, where a key without a case is treated as V.
char Approach_Choice(Session& session, const Partner& partner) {
  Terminal& door = session.door;
  Door_Print_Line(door,
                  std::string("      `$(`@A`$)`%sk how ") + partner.subject + " knew your name");
  Door_Print_Line(
      door, std::string("      `$(`@F`$)`%latter ") + partner.object + " with nice compliments");
  Door_Print_Line(door,
                  "      `$(`@S`$)`%how off your great `0" + session.Class_Word + " `%skills");
  Door_Print_Line(
      door, std::string("      `$(`@I`$)`%nvite ") + partner.object + " to a more private place");
  Door_Print_Line(door, "      `$(`@V`$)`%iew your current `@LORD `0Stats");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Gardens of Lust:  `%(`![`0Options: `$AFSIV`!]`%)");
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `@");
  const char key = Door_Get_Choice(door, "AFSIV");
  Door_Echo_Choice(door, key);
  return key;
}

void Ask_Name(Session& session, const Partner& partner) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::string capital = partner.capital;
  Door_Title(door, "  `0News Travels Fast!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `#\"Well, news travels fast in these parts!\", `%" + capital + " explains. ");
  Door_Print_Line(door, "  `#\"My brother `0Alec `#told me of your presence.\"  `!Feeling a ");
  Door_Print_Line(door, "  `!little embarrassed for asking such a dumb question, you ");
  Door_Print_Line(door, "  `!decide that now is a good time to leave`%! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Politely you excuse yourself from the conversation, and head ");
  Door_Print_Line(
      door, "  `!back to the `#Lair.  `%" + capital + " `%thought it was rather cute though! ");
  Door_Blank_Lines(door, 1);
  // Level 4 asks for 60; with 25 left below the cap the grant is 25, and at the cap it is 0. The
  // text and both counters use the grant, so the player reads what was really added.
  const std::int32_t grant =
      Bounded_Change(lord.Charm(), Question_Charm(lord.Level()), Stat_Cap, 0, Add_Capped);
  Door_Print_Line(door,
                  "    `#Your `$Charm `#goes up by `$" + Format_Commas(grant) + " `0points`#!!");
  lord.Charm() += grant;
  session.player.Charm_Today() += grant;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Flatter(Session& session, const Partner& partner) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::string name = partner.name;
  session.door.Door_Delay(1500);
  Door_Title(door, "  `#Flattering `0" + name);
  Door_Print_Line(door,
                  "  `!You shower `%" + name + " `!with the best lines in your vocabulary`%! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  ") + partner.capital +
                            " `!responds with passionate kissing, and foreplay, that ");
  Door_Print_Line(door, "  `!makes you shiver all over`%!");
  Door_Blank_Lines(door, 1);
  // Changes the player's own level, and the stores that follow keep it. Flatter_Experience applies
  // the same lower limit for a caller that has not done this.
  if (lord.Level() <= 0) lord.Level() = 1;
  Wisdom_Gain(session, Flatter_Experience(lord.Level()));
  if (session.Is_Female) {
    Door_Print_Line(door,
                    "  `0You think, as you leave, `%\"Boy, `0Arthur `%kisses `!MUCH `%better ");
    Door_Print_Line(door, "  `%than that bard, `$Seth Able, `%over at the `@LORD Inn`0!`%\" ");
  } else {
    Door_Print_Line(door,
                    "  `0You think, as you leave, `%\"Boy, `0Leilani `%kisses `!MUCH `%better ");
    Door_Print_Line(door, "  `%than that babe, `$Lady Violet, `%over at the `@LORD Inn`0!`%\" ");
  }
  Store_Lord_Player_On(session);
  // Wisdom_Gain stores the LORD record but not the player record, so the day's experience depends
  // on this save.
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Invite(Session& session, const Partner& partner) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::string name = partner.name;
  session.door.Door_Delay(1500);
  Door_Title(door, "  `#A More Private Place");
  Door_Print_Line(door, "  `$" + name + " `!agrees to your invitation, but since you don't know ");
  Door_Print_Line(door, std::string("  `!the garden very well, you leave it up to ") +
                            partner.object + " to pick the spot. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  `0") + partner.capital +
                            " `!leads you to the shores of the `0Pond of Ecstasy, `!where");
  Door_Print_Line(door, "  `!both of you spend several hours making passionate love.");
  Door_Blank_Lines(door, 1);
  // The amount is worked out from the experience before the gain is added. With 10,000 experience
  // at level 5 it is 200.
  Wisdom_Gain(session, Invite_Experience(lord.Experience(), lord.Level()));
  // At the cap the point, the day's count and the news line are skipped together, so the news does
  // not announce a point that was not given. The experience has been granted by then and stays.
  if (lord.Lays() < Stat_Cap) {
    Door_Print_Line(door, "      `!And you got `%LAID`0!");
    lord.Lays() += 1;
    Count_Up(session.player.Lays_Today(), 1);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "      `0You receive `%ONE `!Lay Point.");
    Write_News(
        session,
        "  `0" + lord.Name() + " `%got laid by `$" + name + ", `%over at `!\"Murkhollow\"`%! ",
        "  `%That warrior had a wonderful time in the `!Garden of Lust`%!");
  }
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Show_Off(Session& session, const Partner& partner) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  session.door.Door_Delay(1500);
  Door_Title(door, std::string("  `#Showing off for ") + partner.object);
  Door_Print_Line(door, std::string("  `!You attempt to show `$") + partner.name +
                            " `!your great `#" + session.Class_Word + " `!skills, yet ");
  Door_Print_Line(door, std::string("  `!you make yourself look like a fool`%!  `!") +
                            partner.capital + " gets up and walks ");
  Door_Print_Line(door, "  `!away, leaving you to your foolish behavior.");
  const std::int32_t drop = Show_Off_Charm_Drop(lord.Charm());
  // With 10 charm or less the drop is 0, and the scene ends with no loss to show and nothing to
  // store.
  if (drop > 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "    `!Your `$Charm `@DROPS `!by `$" + Format_Commas(drop) + " `#points`%!");
    lord.Charm() -= drop;
    session.player.Charm_Today() -= drop;
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

// Has to be called before Gardens_Of_Lust, which does not repeat the test. On false the refusal
// has already been shown and paused, so the caller needs to add nothing.
bool Garden_Entry_Check(Session& session) {
  if (!Garden_Closed_Today(Lair(session).Garden_Done_Earlier, session.player.Garden_Used()))
    return true;
  Terminal& door = session.door;
  Door_Title(door, "  `0Lost In The Tunnel");
  Door_Print_Line(door, "  `!You get lost in the tunnel and have to turn back.   You ");
  Door_Print_Line(door, "  `!figure that you'll have to wait until tomorrow when there ");
  Door_Print_Line(door, "  `!will be more light to explore the `0Garden of Lust's `!dark area`%!");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return false;
}

void Gardens_Of_Lust(Session& session) {
  Terminal& door = session.door;
  // The day's visit is spent on entering, even if the caller drops before choosing.
  session.player.set_Garden_Used(true);
  Save_Player_Record(session);
  // The menu and Show_Off print Class_Word, so it has to be set before the first Approach_Choice.
  session.Set_Class_Word();
  const Partner& partner = session.Is_Female ? Arthur : Leilani;
  Introduction(session);
  for (;;) {
    const char key = Approach_Choice(session, partner);
    switch (key) {
      case 'A':
        Ask_Name(session, partner);
        break;
      case 'F':
        Flatter(session, partner);
        break;
      case 'I':
        Invite(session, partner);
        break;
      case 'S':
        Show_Off(session, partner);
        break;
      // Takes V. Looking at the stats ends nothing: the loop comes back to the menu, as often as
      // the player likes.
      default:
        session.door.Door_Delay(1500);
        Stats_Screen(session);
        Door_Print_Line(door,
                        "  `@Note: `!Re-displaying `0Gardens of Lust `!event's entry screen.");
        Door_Blank_Lines(door, 1);
        Door_More(door);
        Door_Clear_Screen(door);
        // Goes on with the for loop, past the return below the switch. A break here would end the
        // visit after a look at the stats.
        continue;
    }
    // Each approach has saved the day's counters with the LORD record before its MORE prompt,
    // so a connection dropped there keeps both.
    return;
  }
}

// Adds experience as far as the cap allows, reports it, and falls back to charm when none could be
// added. It stores the LORD record but leaves the player record, which holds the day's counters,
// to the caller; Flatter and Invite both save it afterwards.
void Wisdom_Gain(Session& session, std::int32_t amount) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Player_Record& player = session.player;
  const std::int32_t grant = Bounded_Change(lord.Experience(), amount, Max_Gold, 0, Add_Capped);
  lord.Experience() += grant;
  player.Exp_Today() += grant;
  Door_Print_Line(door, "      `!Your `0Wisdom `@INCREASED `!by `$" + Format_Commas(grant) +
                            " `%Experience Points`0!!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "      `%You now have `$" + Format_Commas(lord.Experience()) +
                            " `!Exp. Points, `0" + lord.Name() + "`%.");
  Door_Print_Line(door, "      `%You have earned `0" + Format_Commas(player.Exp_Today()) +
                            " `#Wisdom Points `%so far today.");
  Door_Blank_Lines(door, 1);
  // Zero comes up at the cap, but also when the amount itself is zero: Invite_Experience gives 0
  // for 40 experience at level 2, because 0.8 is cut. The player then gets 20 charm, or as much of
  // it as fits under that cap.
  if (grant == 0) {
    const std::int32_t charm = Bounded_Change(lord.Charm(), 20, Stat_Cap, 0, Add_Capped);
    lord.Charm() += charm;
    player.Charm_Today() += charm;
    Door_Print_Line(door, "    `0Since you did not get any `%Experience Points `0in this event,");
    Door_Print_Line(
        door, "    `0you are granted `$" + Format_Commas(charm) + " `!Charm points `0instead.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "    `%You now have `$" + Format_Commas(lord.Charm()) + " `!Charm Points.");
    Door_Print_Line(door, "    `%You have earned `0" + Format_Commas(player.Charm_Today()) +
                              " `%Charm Points `%so far today.");
    Door_Blank_Lines(door, 1);
  }
  Store_Lord_Player_On(session);
}

// Level 1 gives 15 and level 12 gives 180; Ask_Name applies the cap.
std::int32_t Question_Charm(int level) {
  return level * 15;
}

// Fixed amounts up to level 6, then a formula that climbs much faster: level 6 gets 6,000, level 7
// gets 7 * 7 * 2000 = 98,000 and level 12 gets 288,000.
std::int32_t Flatter_Experience(int level) {
  // A level below 1 counts as 1. Otherwise a negative level would reach the default branch, where
  // its square would give a large reward.
  switch (std::max(level, 1)) {
    case 1:
      return 60;
    case 2:
      return 1200;
    case 3:
      return 2400;
    case 4:
      return 3600;
    case 5:
      return 4800;
    case 6:
      return 6000;
    default:
      // No more than the experience cap can take anyway.
      return static_cast<std::int32_t>(
          std::min<std::int64_t>(std::int64_t{level} * level * 2000, Max_Gold));
  }
}

std::int32_t Invite_Experience(std::int32_t experience, int level) {
  // Experience above the cap gives a negative amount, the distance back down to Max_Gold. At
  // exactly Max_Gold the ordinary rule below applies.
  if (experience > Max_Gold) return Max_Gold - experience;
  // A flat sum in place of the share, which would be just 2 for 100 experience.
  if (level == 1) return 80;
  // The fraction is cut, so from 0 to 49 experience the share is 0, and 10,000 gives 200. The
  // limit of 5,000,000 is reached at 250,000,000.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(Cut_Fraction(experience, 2, 100), 5000000));
}

// The loss is 5% but at least 10. A charm of 11 has a share of 0, loses 10 and keeps 1; 200 also
// loses 10, and 1,000 loses 50.
std::int32_t Show_Off_Charm_Drop(std::int32_t charm) {
  // This test has to come first: the minimum of 10 below would otherwise push a charm of 3 down to
  // -7.
  if (charm <= 10) return 0;
  return static_cast<std::int32_t>(std::max<std::int64_t>(Cut_Fraction(charm, 5, 100), 10));
}

bool Garden_Closed_Today(bool done_this_visit, bool used_today) {
  return done_this_visit || used_today;
}

}  // namespace murk
