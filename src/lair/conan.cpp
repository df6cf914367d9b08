/*
 * Runs the visit to Conan's office, from the greeting to the payment, and holds the rules that
 * price it. Conan_Office first turns away a player whose marks already settle the matter, then
 * charges charm for the joke, names the fee and sends the answer to Hire, Reject or Too_Poor.
 * Three marks steer this: Conan_Paid in the player record, Conan_Paid_Earlier in the lair state
 * and Conan_Refused in the visit state. The fee and penalty rules take plain numbers and touch no
 * session.
 */
#include "lair/conan.hpp"

#include <array>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The fee before Conan's mood is applied. The range test must come before the lookup, because
// level 0 would otherwise become a huge unsigned index. Level 8 reads fees[7], which is 10000;
// levels 0 and 13 skip the table and give 300000.
std::int32_t Base_Fee(int level) {
  static constexpr std::array<std::int32_t, 12> fees = {3000, 4000,  5000,  6000,  7000,   8000,
                                                        9000, 10000, 25000, 50000, 100000, 200000};
  return level >= 1 && level <= 12 ? fees[static_cast<std::size_t>(level - 1)] : 300000;
}

// How Conan takes the joke about his dagger, by level band.
struct Temper {
  int fee_multiplier;
  std::int16_t charm_penalty;
  const char* first_line;  // nullptr: he says nothing about it
  // Null together with first_line; Conan_Office tests that one alone before printing both.
  const char* second_line;
};

// A level outside 1 to 12 falls through to the neutral entry: normal fee, no charm lost, no reply.
// Conan_Fee and Conan_Charm_Penalty both read from here, so moving a band moves the price, the
// penalty and the text together.
Temper Temper_For(int level) {
  if (level >= 1 && level <= 4)
    return {1, 15, "  `0Your luck is good today.  He liked your spunk, so he forgives ",
            "  `0your rudeness to him, and charges his normal protection fee."};
  if (level >= 5 && level <= 8)
    return {2, 30, "  `%Your rudeness angers him.  `#\"My fee just `@DOUBLED`%!!`#\" `%he says in",
            "  `%a threatening tone. `#\"Try being courteous to me next time.\" "};
  if (level >= 9 && level <= 12)
    return {3, 50, "  `%Your rudeness `@REALLY `%angers him.  `#\"My fee just `!TRIPLED!!\" `%he ",
            "  `%says in a threatening tone. `#\"You really made him mad`@!!`#\" "};
  return {1, 0, nullptr, nullptr};
}

void Already_Protected_Today(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You enter `!Conan's `0cavern room, and he recognizes you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  session.Is_Female
                      ? "  `!\"Hey `0lady, `!you already bought protection from me today.\" "
                      : "  `!\"Hey `0buddy, `!you already bought protection from me today.\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!\"So, remember that I have your back covered while you are here. ");
  Door_Print_Line(door, "  `!Now, go enjoy yourself`0!,\" `%he says, as he escorts you outside. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!\"There are new rules about my `0Protection `!as of `#09/24/2007.");
  Door_Print_Line(door, "    `#(1) `0Your policy is terminated if I rescue you from `@death.");
  Door_Print_Line(door, "    `#(2) `0I can only save you from `@death `%ONE `0time per day. ");
  Door_Print_Line(door, "    `#(3) `0I no longer heal anyone's injuries here in the office.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `#(4) `0And my protection fees have gone up because `!Alec `0told ");
  Door_Print_Line(door, "    `0me recently that a lot of warriors were cheating me, by not ");
  Door_Print_Line(door, "    `0paying what my protection was really worth!  Naughty skunks! ");
  // The guard scene in corridor.cpp looks at this mark and not at the saved Conan_Paid, so a
  // player who paid before this visit is covered there once Conan has recognized him.
  Lair(session).Conan_Paid_Earlier = true;
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Too_Poor(Session& session) {
  Terminal& door = session.door;
  const std::string gold = Format_Commas(session.lord.Gold());
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@\"Stupid fool!   `$You ain't got that much Gold! ");
  Door_Print_Line(door, "  `#Stop wasting my time!  You are an idiot!,\" `0Conan `!says. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"You were `%TOLD `0you only had `$" + gold + " `0Gold with you!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `#Perhaps you ought to go back to school for a few years`%!!\" ");
  Door_Blank_Lines(door, 1);
  // The 5% is worked out as a positive number and negated, because Lose_Experience expects a loss
  // below zero. With 1,000 experience it passes -50, which leaves 950.
  Lose_Experience(session, -Conan_Anger_Loss(session.lord.Experience()));
  Door_Print_Line(door, "    `0A voice says, `%\"Making `$Conan `%angry is never a wise idea.");
  Door_Blank_Lines(door, 1);
  // Kept for the visit and not in the player record. Conan_Office tests it before the joke, so a
  // second call does not cost charm again.
  session.Visit_State<Conan_Visit>().Conan_Refused = true;
  Door_Print_Line(door, "  `!Returning to Main Menu next.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// Expects a fee no larger than the gold in hand; the caller has compared them and nothing is
// checked again here. The payment and both marks are stored before the first line of text, so
// hanging up while reading cannot separate the one from the other.
void Hire(Session& session, std::int32_t fee) {
  Terminal& door = session.door;
  session.lord.Gold() -= fee;
  Store_Lord_Player_On(session);
  Lair(session).Conan_Paid_Earlier = true;
  session.player.set_Conan_Paid(true);
  Save_Player_Record(session);
  Door_Title(door, "  `#Hiring The Large Man...");
  Door_Print_Line(door, "  `!Hoping that you do not get fleeced, you hand `#Conan");
  Door_Print_Line(door, "  `$" + Format_Commas(fee) + "`% Gold coins.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `#Conan `%replies, `0\"Wise decision!  This place is full of nasty ");
  Door_Print_Line(door, "  `0cut-throat's and thieves.  I got your back covered from ");
  Door_Print_Line(door, "  `0now on, so go and enjoy yourself in our `#Lair!\" ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Reject(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  session.Visit_State<Conan_Visit>().Conan_Refused = true;
  Door_Print_Line(door, "  `%Cursing yourself for being such a fool, you continue to ");
  Door_Print_Line(door, "  `%check out the remainder of the Lair, hoping that you won't ");
  Door_Print_Line(door, "  `%need any of `!Conan's `%protection!  ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

void Conan_Office(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Approaching The `$Large Man's `#Office `%...");
  // The three early exits come before the charm penalty, so coming back to the office does not
  // charge for the joke a second time. The saved mark is tested first, since it also covers a
  // player who paid on an earlier visit.
  if (session.player.Conan_Paid()) {
    Already_Protected_Today(session);
    return;
  }
  if (session.Visit_State<Conan_Visit>().Conan_Refused) {
    Door_Print_Line(door,
                    "  `#\"Sorry warrior, you had your chance!  I'm working for someone else ");
    Door_Print_Line(
        door, "  `#now. I hope you don't get `@killed`%!  `#Maybe I'll be free another day!\" ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  if (Lair(session).Conan_Paid_Earlier) {
    Door_Print_Line(door, "  `#\"Don't worry about it warrior, I told ya I got your back ");
    Door_Print_Line(door, "  `#covered.  Now, go enjoy yourself!,\" `%he tells you. ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }

  Door_Print_Line(door, "  `0You walk over to a huge man sitting alone at a table in the back");
  Door_Print_Line(door, "  `0of the room.  When he stands up, he is at least seven feet tall!");
  Door_Print_Line(door,
                  "  `#\"The name's `$Conan`#,\" `0he growls.  `#\"I sell protection to folks");
  Door_Print_Line(door, "  `#who want to live long enough to enjoy our `@Lair`#.\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Trying not to look scared, you point at the dagger in his belt and");
  Door_Print_Line(door, "  `!joke, `%\"Is that a dagger in your belt, or are you just happy to");
  Door_Print_Line(door, "  `%see me?\"  `0His face turns red.  `#\"Listen, punk,\" `0he snarls,");
  Door_Print_Line(door, "  `0\"nobody talks to `$Conan `0like that and gets away with it.  And");
  Door_Print_Line(door, "  `0with a mouth like that, you are going to `%NEED `0my protection!\" ");
  Door_Blank_Lines(door, 1);

  // Read once, so that the temper text, the fee and the penalty come from the same band.
  const int level = session.lord.Level();
  const Temper temper = Temper_For(level);
  if (temper.first_line != nullptr) {
    Door_Print_Line(door, temper.first_line);
    Door_Print_Line(door, temper.second_line);
  }
  const std::int32_t fee = Conan_Fee(level);
  const std::int16_t penalty = Conan_Charm_Penalty(level);
  // The same amount goes off the charm and off the day's counter, which keeps the two in step. At
  // level 6 both fall by 30.
  session.lord.Charm() -= penalty;
  session.player.Charm_Today() -= penalty;
  // Stored before the offer is shown, so hanging up at the prompt does not undo the penalty.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!Your bad behavior costs you `$" + std::to_string(penalty) +
                            " `%Charm Points, buddy!! ");

  Door_Print_Line(door, "    `!You currently have `$" + Format_Commas(session.lord.Gold()) +
                            " `0Gold `!in your pouch.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "    `$(`@H`$)   `0- `%Hire his protection for `#" + Format_Commas(fee) + "`% Gold");
  Door_Print_Line(door, "    `$(`@R,Q`$) `0- `%Reject his generous offer. `!(Not a good idea!) ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Large Man's Office:  `%(`![`0Options: `$HRQ`!]`%)");
  const char choice = Event_Choice(session, "HRQ");
  door.Door_Delay(1500);
  // H is the one key that can lead to payment; R and Q share the refusal. The gold test is for a
  // fee strictly above it, so a player holding exactly the fee can hire him and is left with 0.
  if (choice != 'H')
    Reject(session);
  else if (fee > session.lord.Gold())
    Too_Poor(session);
  else
    Hire(session, fee);
}

void Lose_Experience(Session& session, std::int32_t amount) {
  // The inner call finishes first, so the loss is saved before its report is printed.
  Show_Experience_Loss(session, Take_Experience(session, amount));
}

Experience_Loss Take_Experience(Session& session, std::int32_t amount) {
  // Take_Away refuses a loss that is too large instead of trimming it: 30 experience with an
  // amount of -50 gives a change of 0 and stays 30. The steps below use this change, not the
  // requested amount, so the day's counter matches.
  const std::int32_t change =
      Bounded_Change(session.lord.Experience(), amount, Max_Gold, 0, Take_Away);
  session.lord.Experience() += change;
  session.player.Exp_Today() += change;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  return {change, session.lord.Experience()};
}

void Show_Experience_Loss(Session& session, const Experience_Loss& loss) {
  Terminal& door = session.door;
  Door_Print_Line(door, "      `#Your `0Wisdom `@DROPS `#by `$" + Format_Commas(-loss.change) +
                            " `!Experience Points`0!!!");
  Door_Print_Line(door, "      `%You now have `$" + Format_Commas(loss.left) +
                            " `!Exp. Points, `0" + session.lord.Name() + "`%.");
  Door_Blank_Lines(door, 1);
}

// Level 6 pays 8000 * 2 = 16000 and level 12 pays 200000 * 3 = 600000, the highest fee. Level 13
// pays the plain 300000, because no temper applies to it.
std::int32_t Conan_Fee(int level) {
  return Base_Fee(level) * Temper_For(level).fee_multiplier;
}

std::int16_t Conan_Charm_Penalty(int level) {
  return Temper_For(level).charm_penalty;
}

// Halves go to the even neighbor, so 50 experience loses 2 (from 2.5) and 70 loses 4 (from 3.5).
// From 0 to 10 the result is 0.
std::int32_t Conan_Anger_Loss(std::int32_t experience) {
  return static_cast<std::int32_t>(Round_Half_Even(experience, 5, 100));
}

}  // namespace murk
