/*
 * Runs the Lair's main menu and the ways out of the module. One table, Lair_Options, supplies the
 * screen, the prompt's key list and the action behind each key, and compile-time checks hold it to
 * the two-column layout. Lair_Menu shows, reads and runs until an action ends the program.
 * Full_Exit and Short_Exit both repair the stats first, then store the LORD record, the player
 * record and the usage file, and leave the remaining screens for after that. A death in the Lair
 * is drawn for the news once, in the farewell or when the event is cut off before it.
 */
#include "lair/lair_menu.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "core/stat_repair.hpp"
#include "core/usage_reports.hpp"
#include "lair/atm.hpp"
#include "lair/conan.hpp"
#include "lair/corridor.hpp"
#include "lair/gardens.hpp"
#include "lair/gossip.hpp"
#include "lair/hall_of_illusions.hpp"
#include "lair/inn.hpp"
#include "lair/kids_sale.hpp"
#include "lair/lair_state.hpp"
#include "lair/notices.hpp"
#include "lair/rescue.hpp"
#include "lair/shops.hpp"
#include "lair/stats.hpp"
#include "lair/vault.hpp"
#include "lair/wishing_well.hpp"
#include "lair/zelda.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

// The options that are the menu's own rather than an event's.

void Repair_Option(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `!Checking your `@LORD `!Stats for invalid values.  If any are ");
  Door_Print_Line(door, "  `!found, they will be fixed automatically.  ");
  Door_Blank_Lines(door, 1);
  Repair_Stats(session);
  Door_More(door);
}

[[noreturn]] void Return_To_Lord(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Leaving the Hideout `%...");
  Door_Print_Line(door, "  `!As you say goodbye to the `0McCour clan `!members, you recollect ");
  Door_Print_Line(door, "  `!what a great hideout this is!  You plan to return soon in hope ");
  Door_Print_Line(door, "  `!that they can help you in your quest for riches, honor, and ");
  Door_Print_Line(door, session.Is_Female ? "  `!handsome studs`%!" : "  `!hot, sexy wenches`%!");
  Leave_Lair(session, Leaving::Ordinary);
}

// Goes to Short_Exit directly and not through Leave_Lair, so the horse status, the spouse number
// and the sleeping mark stay as they are, and the two questions of Full_Exit are not asked.
[[noreturn]] void Fast_Exit(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!So you want to leave this wondrous `#Lair, `!and pretty `@dang");
  Door_Print_Line(door, "  `@fast `!also, huh?  OK-dokey, your wish is granted.  Don't ");
  Door_Print_Line(door, "  `!forget to change your undies if the `#Lair's `!denizens scared ");
  Door_Print_Line(door, "  `!you into wetting yourself `%<G>. `@Goodbye. ");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  Short_Exit(session);
}

void Vault_Codes_Option(Session& session) {
  Terminal& door = session.door;
  // The menu takes the key from every caller on a test BBS, while the codes are for Author_Sysop
  // alone, so the others are turned down here.
  if (!session.Author_Sysop()) {
    Door_Blank_Lines(door, 2);
    Door_Print_Line(door, "  `0Access to `$* `0Menu option is denied. Try something else.");
    Door_Print_Line(door, "  `0This option is only for IGM event testing usage by the programmer.");
  } else {
    Door_Blank_Lines(door, 1);
    Door_Goto(door, 1, 21);
    Door_Blank_Lines(door, 1);
    Door_Goto(door, 1, 22);
    Door_Blank_Lines(door, 1);
    Door_Goto(door, 1, 21);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!Personal usage code. For use ONLY by IGM author.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `%V`%ault `%c`%odes`3: `$" + Vault_Codes_Text(Lair(session).Vault_Codes));
  }
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

using Place = Lair_Option::Place;
using Offer = Lair_Option::Offer;

// Names for the waits column of the table; Run_Option pauses a second and a half for Waits, before
// the option's entry check.
constexpr bool Waits = true;
constexpr bool At_Once = false;

// The menu as the screen shows it, top to bottom and left to right; its option string and what
// each key does come from here too, so an option is one row.
constexpr Lair_Option Lair_Options[] = {
    {"A", Place::Left, "  `$(`!A`$) `0- `%Approach Large Man              ", Offer::Listed, Waits,
     nullptr, Conan_Office},
    {"G", Place::Right, "`$(`!G`$) `0- `%Garden of Lust", Offer::Listed, Waits, Garden_Entry_Check,
     Gardens_Of_Lust},
    {"C", Place::Left, "  `$(`!C`$) `0- `%Corridor of Destiny             ", Offer::Listed, Waits,
     Corridor_Entry_Check, Corridor_Of_Destiny},
    {"S", Place::Right, "`$(`!S`$) `0- `%Stay the Night", Offer::Listed, Waits, nullptr,
     Stay_The_Night},
    {"H", Place::Left, "  `$(`!H`$) `0- `%Hall of Illusions               ", Offer::Listed, Waits,
     Hall_Entry_Check, Hall_Of_Illusions},
    {"W", Place::Right, "`$(`!W`$) `0- `%Wishing Well", Offer::Listed, At_Once, nullptr,
     Well_Entry},
    {"T", Place::Left, "  `$(`!T`$) `0- `%Talk With Others                ", Offer::Listed, At_Once,
     nullptr, Talk_With_Locals},
    {"1", Place::Right, "`$(`!1`$) `0- `%The Vault", Offer::Listed, Waits, Vault_Entry_Check,
     The_Vault},
    {"V", Place::Left, "  `$(`!V`$) `0- `%View your LORD Stats            ", Offer::Listed, Waits,
     nullptr,
     [](Session& session) {
       Stats_Screen(session);
       session.door.Door_Delay(2000);
     }},
    {"LQ", Place::Right, "`$(`!L,Q`$) `0- `%Return to `@LORD", Offer::Listed, Waits, nullptr,
     Return_To_Lord},
    {"Z", Place::Left, "  `$(`!Z`$) `0- `%Zelda the Wise                  ", Offer::Listed, Waits,
     nullptr, Lady_Zelda},
    {"R", Place::Right, "`$(`!R`$) `0- `%Read IGM Notices", Offer::Listed, Waits, nullptr,
     Read_Notices},
    {"4", Place::Left, "  `$(`!4`$) `0- `%Armour Shop                     ", Offer::Listed, Waits,
     nullptr, Armour_Shop},
    {"5", Place::Right, "`$(`!5`$) `0- `%Weapons Shop ", Offer::Listed, Waits, nullptr,
     Weapon_Shop},
    {"U", Place::After_Gap, "  `$(`!U`$)`%se our `$ATM Service `0-- `@Service Charge required) ",
     Offer::Listed, At_Once, nullptr, Atm_Service},
    {"2", Place::Line, "  `$(`!2`$) `0- `%Repair Negative/Over-Range LORD Stats ", Offer::Listed,
     At_Once, nullptr, Repair_Option},
    {"3", Place::Line, "  `$(`!3`$) `0- `%Sell Children For Gems.", Offer::Listed, At_Once, nullptr,
     [](Session& session) {
       Sell_Kids(session);
       Door_More(session.door);
     }},
    {"X", Place::Line,
     "  `$(`!X`$) `0- `!Use Fast Exit `%- `#(`%Skips Stats/Usage Reports screens.`#) ",
     Offer::Unlisted, At_Once, nullptr, Fast_Exit},
    {"*", Place::After_Gap, "  `$(`!*`$) `%View Vault Codes `#-- `0For Xohqm Xmozqdeq's use only. ",
     Offer::Test_Bbs, At_Once, nullptr, Vault_Codes_Option},
    // The menu again.
    {"?", Place::Line, nullptr, Offer::Listed, At_Once, nullptr, nullptr},
};

// The two-column part of the screen: every left label is padded to the column where the right
// label of its line starts, and the right label ends before the screen's last column.
constexpr std::size_t Right_Column = 41;
constexpr std::size_t Last_Column = 79;

// The columns a label takes on the screen: its characters but the backtick colour codes.
constexpr std::size_t Shown_Width(std::string_view label) {
  std::size_t width = 0;
  // Skips the character after each backtick too. The Wishing Well label has 28 characters, of
  // which five colour codes take two each, so 18 columns are left.
  for (std::size_t at = 0; at < label.size(); ++at)
    if (label[at] == '`')
      ++at;
    else
      ++width;
  return width;
}

// Asks for exactly 40 columns, so that the right label printed straight after a left one starts in
// column 41. A missing blank stops the build and does not shift the screen.
constexpr bool Left_Labels_Fill_Their_Column() {
  for (const Lair_Option& option : Lair_Options)
    if (option.place == Place::Left &&
        (option.label == nullptr || Shown_Width(option.label) != Right_Column - 1))
      return false;
  return true;
}
static_assert(Left_Labels_Fill_Their_Column(),
              "a left label of the Lair menu must be padded with blanks to the right column");

// Compares each row with its neighbours. A right label may take 39 columns, as 40 + 39 = 79; the
// one for Return to LORD takes 22 and ends in column 62.
constexpr bool Columns_Pair_Up() {
  for (std::size_t row = 0; row < std::size(Lair_Options); ++row) {
    const bool left = Lair_Options[row].place == Place::Left;
    const bool next_right =
        row + 1 < std::size(Lair_Options) && Lair_Options[row + 1].place == Place::Right;
    const bool after_left = row > 0 && Lair_Options[row - 1].place == Place::Left;
    // Fails for a left row with no right row after it, and for a right row after anything but a
    // left one. A right row in first place has no row before it to fail, and after_left catches
    // that.
    if (left != next_right) return false;
    if (Lair_Options[row].place == Place::Right &&
        (!after_left || Lair_Options[row].label == nullptr ||
         Right_Column - 1 + Shown_Width(Lair_Options[row].label) > Last_Column))
      return false;
  }
  return true;
}
static_assert(Columns_Pair_Up(),
              "each Place::Left row of the Lair menu needs the Place::Right row of its line next, "
              "and a right label must end within the screen");

// A key taken by two rows would only ever run the first.
constexpr bool Every_Key_Once() {
  std::string_view seen_keys[std::size(Lair_Options)];
  std::size_t rows = 0;
  for (const Lair_Option& option : Lair_Options) {
    for (std::size_t row = 0; row < rows; ++row)
      for (const char key : std::string_view(option.keys))
        if (seen_keys[row].find(key) != std::string_view::npos) return false;
    seen_keys[rows++] = option.keys;
  }
  return true;
}
static_assert(Every_Key_Once(), "a key of the Lair menu belongs to two options");

// The prompt lists its keys in an order of its own, not the screen's: the letters but Z, the
// digits, then Z, ? and *.
constexpr std::string_view Prompt_Key_Order = "ABCDEFGHIJKLMNOPQRSTUVWXY0123456789Z?*";

bool Offered(const Session& session, const Lair_Option& option) {
  return option.offer != Offer::Test_Bbs || session.Test_Bbs;
}

// A null label, as the '?' row has, means nothing to show. The test BBS row is displayed by
// Author_Sysop but its key is accepted by Test_Bbs in Offered, so the two answers can differ.
bool Label_Shown(const Session& session, const Lair_Option& option) {
  return option.label != nullptr && (option.offer != Offer::Test_Bbs || session.Author_Sysop());
}

// The keys the prompt lists (`listed`) or the menu takes.
std::string Menu_Keys(const Session& session, bool listed) {
  std::string keys;
  for (const Lair_Option& option : Lair_Options)
    if (Offered(session, option) && !(listed && option.offer == Offer::Unlisted))
      keys += option.keys;
  // Off a test BBS the prompt gets ACGHLQRSTUVW12345Z? and the menu takes the same with X after W.
  // A key missing from Prompt_Key_Order is found at npos and sorts to the end, so a new key
  // belongs in that string as well.
  std::sort(keys.begin(), keys.end(),
            [](char a, char b) { return Prompt_Key_Order.find(a) < Prompt_Key_Order.find(b); });
  return keys;
}

// Looks for the key inside each row's string, so L and Q both lead to Return_To_Lord.
// Every_Key_Once makes the first match the sole one.
const Lair_Option& Option_For(char key) {
  for (const Lair_Option& option : Lair_Options)
    if (std::string_view(option.keys).find(key) != std::string_view::npos) return option;
  // Lair_Menu reads its keys from the same table, so this marks a mistake in the program and not a
  // player's wrong key.
  throw std::logic_error(std::string("the Lair menu has no option for the key ") + key);
}

void Show_Menu(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, std::string("  `#") + Program_Name + " - `%The Lair");
  Door_Print_Line(door, "  `!You walk into a dimly lit, musty smelling room with quite a");
  Door_Print_Line(door, "  `!few people sitting at tables talking amongst themselves `%...");
  Door_Blank_Lines(door, 1);
  for (const Lair_Option& option : Lair_Options) {
    if (!Label_Shown(session, option)) continue;
    if (option.place == Place::After_Gap) Door_Blank_Lines(door, 1);
    // A left label leaves the line open and the right label of the next row closes it, which is
    // why Columns_Pair_Up insists on the pairs.
    if (option.place == Place::Left)
      Door_Print(door, option.label);
    else
      Door_Print_Line(door, option.label);
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Lair Menu: `%(`!? for menu. `![`0Options: `$" +
                            Menu_Keys(session, true) + "`!]`%)");
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `$");
}

void Run_Option(Session& session, const Lair_Option& option) {
  if (option.waits) session.door.Door_Delay(1500);
  // A failed check goes back to the menu, which is then drawn again; a row without an action, the
  // '?', has the same effect.
  if (option.entry_check && !option.entry_check(session)) return;
  if (!option.action) return;
  try {
    option.action(session);
  } catch (const Program_End&) {
    // A caller who hangs up between a death in the event and the farewell that tells of it
    // still has the death's news.
    Red_Dragon_News(session);
    // Passed on so that the program still ends. An end without a death comes through here too, and
    // Red_Dragon_News does nothing then, or when the draw was already made.
    throw;
  }
}

// Both exits call this before Store_Lord_Player_On, so that the repaired values are the ones
// stored.
void Repair_On_The_Way_Out(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `$= = = = = = = = = = = = = = = = = = = = = = = = = = = = = =");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `!Checking your `@LORD `!stats for `#Negative/Over-Range `!values `6...");
  Door_Blank_Lines(door, 1);
  Repair_Stats(session);
}

bool Ask(Session& session, const char* question) {
  Terminal& door = session.door;
  Door_Print_Line(door, question);
  Door_Print(door, "    `!Enter your choice here:  `#[`!y`#/`!N`#] `$");
  bool yes = Door_Yes_No(door);
  Door_Print_Line(door, yes ? "`%Yes" : "`%No");
  return yes;
}

}  // namespace

std::span<const Lair_Option> Lair_Menu_Options() {
  return Lair_Options;
}

char Event_Choice(Session& session, const char* allowed) {
  Terminal& door = session.door;
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `$");
  const char choice = Door_Get_Choice(door, allowed);
  Door_Echo_Choice(door, choice);
  return choice;
}

// Has no way out of its own: the loop goes on until an option ends the program. The keys are
// worked out once, with the unlisted X among them, so a change of Test_Bbs during the visit would
// not be noticed.
void Lair_Menu(Session& session) {
  const std::string keys = Menu_Keys(session, false);
  for (;;) {
    Show_Menu(session);
    const char key = Door_Get_Choice(session.door, keys);
    Door_Echo_Choice(session.door, key);
    Run_Option(session, Option_For(key));
  }
}

void Leave_Lair(Session& session, Leaving kind) {
  Terminal& door = session.door;
  session.player.set_Asleep_In_Inn(kind == Leaving::Asleep_In_Inn);
  // After_Rescue gives 0, the same as for a player whose Horse is not 1, so 0 alone does not tell
  // the two apart.
  if (session.lord.Horse() == 1) {
    switch (kind) {
      case Leaving::Asleep_In_Inn:
        Lair(session).Horse_Status = 3;
        break;
      case Leaving::Ordinary:
        Lair(session).Horse_Status = 4;
        break;
      case Leaving::Died:
        Lair(session).Horse_Status = 5;
        break;
      case Leaving::After_Rescue:
        Lair(session).Horse_Status = 0;
        break;
    }
  } else {
    Lair(session).Horse_Status = 0;
  }
  if (session.config_dirty) Write_Config(session);
  if (Lair(session).Killed_In_Lair) {
    const std::string name = session.lord.Name();
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `%You are an unlucky warrior!  You got `@KILLED `%during your visit`0! ");
    Door_Print_Line(door, "  `%Perhaps your luck will be better tomorrow, `$" + name + "`%.");
    door.Door_Delay(3000);
    // Told after the farewell. A caller may hang up during the pause before it, and then
    // Run_Option makes this call instead.
    Red_Dragon_News(session);
  }
  session.player.Spouse_Num() = session.lord.Married_To();
  // Short_Exit ends the program, so Full_Exit is reached by an ordinary leaving and by a sleeper.
  if (kind == Leaving::Died || kind == Leaving::After_Rescue) Short_Exit(session);
  Full_Exit(session);
}

void Red_Dragon_News(Session& session) {
  Lair_State& lair = Lair(session);
  if (!lair.Killed_In_Lair || lair.Red_Dragon_Drawn) return;
  // Marked before the draw, so that a second call, or one after the news was cut off, does not
  // draw again.
  lair.Red_Dragon_Drawn = true;
  // The draw is shifted by one before the test, so the sighting comes with a raw draw of 2.
  if (!Red_Dragon_Seen(session.random.Draw(Red_Dragon_Draws) + 1)) return;
  Write_News(session,
             "  `!Witnesses saw the `@Red Dragon `!eating `0" + session.lord.Name() + "'s corpse",
             std::string("  `!today.  ") + (session.Is_Female ? "She" : "He") +
                 " really screwed up over at `#Alec McCour's `0Lair`%!! ");
}

bool Red_Dragon_Seen(int draw) {
  return draw == 3;
}

void Full_Exit(Session& session) {
  Terminal& door = session.door;
  Repair_On_The_Way_Out(session);
  // Everything is saved before the questions, so a caller who hangs up at one of them loses
  // nothing of the visit.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_Usage_File(session);
  // With 3 visits a day allowed, the third visit is still asked and a fourth is not; without
  // Verbose_Mode neither is.
  if (session.player.Visits_Today() <= session.config.Visits_Per_Day && session.Verbose_Mode) {
    if (Ask(session, "  `0Do you wish to see the `!Stats Screen? ")) {
      door.Door_Delay(1500);
      Stats_Screen(session);
    } else {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `%Skipping display of your final LORD/IGM Stats.");
    }
    Door_Blank_Lines(door, 1);
    if (Ask(session, "  `0Do you wish to see the `!IGM Usage Reports?  ")) {
      door.Door_Delay(1500);
      Show_Usage_Reports(session);
    } else {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `%Skipping display of the IGM Usage Reports.");
    }
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Thanks for using my `$Murkhollow `!LORD IGM today. ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  door.Door_Delay(2000);
  session.door.End_Program(0);
}

void Short_Exit(Session& session) {
  Terminal& door = session.door;
  // Fast_Exit comes here without Leave_Lair, so a changed configuration has to be written here
  // too.
  if (session.config_dirty) Write_Config(session);
  Repair_On_The_Way_Out(session);
  // Judged after the repair, which may change the hit points, and before the store, so that the
  // death goes into the same record.
  if (session.lord.Hit_Points() == 0) session.lord.Dead() = Lord_Yes;
  Store_Lord_Player_On(session);
  Door_Print_Line(door, "  `0Updating the IGM Player Database and Usage Reports files.");
  Door_Blank_Lines(door, 1);
  Save_Player_Record(session);
  Write_Usage_File(session);
  if (Lair(session).Fled_In_Fear) {
    Door_Print_Line(door, "  `!Come back some day when you are not scared of `#Alec.");
    Door_Print_Line(door, "  `!Don't forget to change the underwear that you just soiled.");
    Door_Print_Line(door,
                    "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    Door_Blank_Lines(door, 1);
  }
  // A killed player is not told of finding the way back; Leave_Lair has a farewell of its own for
  // that case.
  if (!Lair(session).Killed_In_Lair) {
    Door_Print_Line(door, "  `!You find your way back into Town.  Perhaps wishing that ");
    Door_Print_Line(door, "  `!you could have done more exploring in the `#Lair.  ");
    Door_Blank_Lines(door, 1);
  }
  Door_More(door);
  session.door.End_Program(0);
}

}  // namespace murk
