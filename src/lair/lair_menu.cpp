#include "lair/lair_menu.hpp"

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
#include "lair/notices.hpp"
#include "lair/rescue.hpp"
#include "lair/shops.hpp"
#include "lair/stats.hpp"
#include "lair/vault.hpp"
#include "lair/wishing_well.hpp"
#include "lair/zelda.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

void Show_Menu(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, std::string("  `#") + Program_Name + " - `%The Lair");
  Door_Print_Line(door, "  `!You walk into a dimly lit, musty smelling room with quite a");
  Door_Print_Line(door, "  `!few people sitting at tables talking amongst themselves `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `$(`!A`$) `0- `%Approach Large Man              `$(`!G`$) `0- `%Garden of Lust");
  Door_Print_Line(
      door, "  `$(`!C`$) `0- `%Corridor of Destiny             `$(`!S`$) `0- `%Stay the Night");
  Door_Print_Line(door,
                  "  `$(`!H`$) `0- `%Hall of Illusions               `$(`!W`$) `0- `%Wishing Well");
  Door_Print_Line(door,
                  "  `$(`!T`$) `0- `%Talk With Others                `$(`!1`$) `0- `%The Vault");
  Door_Print_Line(
      door, "  `$(`!V`$) `0- `%View your LORD Stats            `$(`!L,Q`$) `0- `%Return to `@LORD");
  Door_Print_Line(
      door, "  `$(`!Z`$) `0- `%Zelda the Wise                  `$(`!R`$) `0- `%Read IGM Notices");
  Door_Print_Line(
      door, "  `$(`!4`$) `0- `%Armour Shop                     `$(`!5`$) `0- `%Weapons Shop ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$(`!U`$)`%se our `$ATM Service `0-- `@Service Charge required) ");
  Door_Print_Line(door, "  `$(`!2`$) `0- `%Repair Negative/Over-Range LORD Stats ");
  Door_Print_Line(door, "  `$(`!3`$) `0- `%Sell Children For Gems.");
  Door_Print_Line(
      door, "  `$(`!X`$) `0- `!Use Fast Exit `%- `#(`%Skips Stats/Usage Reports screens.`#) ");
  if (session.Author_Sysop()) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `$(`!*`$) `%View Vault Codes `#-- `0For Xohqm Xmozqdeq's use only. ");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, session.Test_Bbs
                ? "  `0Lair Menu: `%(`!? for menu. `![`0Options: `$ACGHLQRSTUVW12345Z?*`!]`%)"
                : "  `0Lair Menu: `%(`!? for menu. `![`0Options: `$ACGHLQRSTUVW12345Z?`!]`%)");
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `$");
}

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

void Notices_And_Gift(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 2);
  Show_Notices(session);
  const std::int32_t gift = std::min<std::int32_t>(
      20, Bounded_Change(session.lord.Forest_Fights(),
                         static_cast<std::int32_t>(Cut_Fraction(session.lord.Level(), 3, 2)),
                         Stat_Cap, 0, Add_Capped));
  session.lord.Forest_Fights() += gift;
  Count_Up(session.player.Forest_Fights_Today(), gift);
  Door_Print_Line(door, "  `0You feel different, but can't identify what happened.  The ");
  Door_Print_Line(door, "  `0thought occurs to you that it was something good, though.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You have a vague feeling that you did something right.");
  Store_Lord_Player_On(session);
  // The day's count of the gift is the module record's: saved now too, so a dropped connection
  // at the MORE prompt below keeps it.
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Vault_Codes_Option(Session& session) {
  Terminal& door = session.door;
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
    Door_Print_Line(door, "  `%V`%ault `%c`%odes`3: `$" + Vault_Codes_Text(session.Vault_Codes));
  }
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// The options that wait a moment before their action.
bool Waits_First(char key) {
  return std::string_view("ACGHSVZ451RLQ").find(key) != std::string_view::npos;
}

void Run_Option(Session& session, char key) {
  Terminal& door = session.door;
  if (Waits_First(key)) door.Door_Delay(1500);
  switch (key) {
    case 'A':
      Conan_Office(session);
      break;
    case 'C':
      if (Corridor_Entry_Check(session)) Corridor_Of_Destiny(session);
      break;
    case 'G':
      if (Garden_Entry_Check(session)) Gardens_Of_Lust(session);
      break;
    case 'H':
      if (Hall_Entry_Check(session)) Hall_Of_Illusions(session);
      break;
    case 'S':
      Stay_The_Night(session);
      break;
    case 'T':
      Talk_With_Locals(session);
      break;
    case 'U':
      Atm_Service(session);
      break;
    case 'V':
      Stats_Screen(session);
      door.Door_Delay(2000);
      break;
    case 'Z':
      Lady_Zelda(session);
      break;
    case '4':
      Armour_Shop(session);
      break;
    case '5':
      Weapon_Shop(session);
      break;
    case '3':
      Sell_Kids(session);
      Door_More(door);
      break;
    case '1':
      if (Vault_Entry_Check(session)) The_Vault(session);
      break;
    case 'W':
      Well_Entry(session);
      break;
    case 'R':
      Notices_And_Gift(session);
      break;
    case '2':
      Door_Print_Line(door, "  `!Checking your `@LORD `!Stats for invalid values.  If any are ");
      Door_Print_Line(door, "  `!found, they will be fixed automatically.  ");
      Door_Blank_Lines(door, 1);
      Repair_Stats(session);
      Door_More(door);
      break;
    case 'L':
    case 'Q':
      Door_Title(door, "  `#Leaving the Hideout `%...");
      Door_Print_Line(door,
                      "  `!As you say goodbye to the `0McCour clan `!members, you recollect ");
      Door_Print_Line(door, "  `!what a great hideout this is!  You plan to return soon in hope ");
      Door_Print_Line(door, "  `!that they can help you in your quest for riches, honor, and ");
      Door_Print_Line(door,
                      session.Is_Female ? "  `!handsome studs`%!" : "  `!hot, sexy wenches`%!");
      Leave_Lair(session, Leaving::Ordinary);
    case 'X':
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `!So you want to leave this wondrous `#Lair, `!and pretty `@dang");
      Door_Print_Line(door, "  `@fast `!also, huh?  OK-dokey, your wish is granted.  Don't ");
      Door_Print_Line(door, "  `!forget to change your undies if the `#Lair's `!denizens scared ");
      Door_Print_Line(door, "  `!you into wetting yourself `%<G>. `@Goodbye. ");
      Door_Blank_Lines(door, 1);
      door.Door_Delay(2000);
      Short_Exit(session);
    case '*':
      Vault_Codes_Option(session);
      break;
    default:
      break;
  }
}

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

char Event_Choice(Session& session, const char* allowed) {
  Terminal& door = session.door;
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `$");
  const char choice = Door_Get_Choice(door, allowed);
  Door_Echo_Choice(door, choice);
  return choice;
}

void Lair_Menu(Session& session) {
  for (;;) {
    Show_Menu(session);
    const char key = Door_Get_Choice(
        session.door, session.Test_Bbs ? "ACGHLQRSTUVWX12345Z?*" : "ACGHLQRSTUVWX12345Z?");
    Door_Echo_Choice(session.door, key);
    Run_Option(session, key);
  }
}

void Leave_Lair(Session& session, Leaving kind) {
  Terminal& door = session.door;
  session.player.set_Asleep_In_Inn(kind == Leaving::Asleep_In_Inn);
  if (session.lord.Horse() == 1) {
    switch (kind) {
      case Leaving::Asleep_In_Inn:
        session.Horse_Status = 3;
        break;
      case Leaving::Ordinary:
        session.Horse_Status = 4;
        break;
      case Leaving::Died:
        session.Horse_Status = 5;
        break;
      case Leaving::After_Rescue:
        session.Horse_Status = 0;
        break;
    }
  } else {
    session.Horse_Status = 0;
  }
  if (session.config_dirty) Write_Config(session);
  if (session.Killed_In_Lair) {
    const std::string name = session.lord.Name();
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `%You are an unlucky warrior!  You got `@KILLED `%during your visit`0! ");
    Door_Print_Line(door, "  `%Perhaps your luck will be better tomorrow, `$" + name + "`%.");
    door.Door_Delay(3000);
    if (session.random.Draw(4) + 1 == 3)
      Write_News(session, "  `!Witnesses saw the `@Red Dragon `!eating `0" + name + "'s corpse",
                 std::string("  `!today.  ") + (session.Is_Female ? "She" : "He") +
                     " really screwed up over at `#Alec McCour's `0Lair`%!! ");
  }
  session.player.Spouse_Num() = session.lord.Married_To();
  if (kind == Leaving::Died || kind == Leaving::After_Rescue) Short_Exit(session);
  Full_Exit(session);
}

void Full_Exit(Session& session) {
  Terminal& door = session.door;
  Repair_On_The_Way_Out(session);
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_Usage_File(session);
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
  if (session.config_dirty) Write_Config(session);
  Repair_On_The_Way_Out(session);
  if (session.lord.Hit_Points() == 0) session.lord.Dead() = Lord_Yes;
  Store_Lord_Player_On(session);
  Door_Print_Line(door, "  `0Updating the IGM Player Database and Usage Reports files.");
  Door_Blank_Lines(door, 1);
  Save_Player_Record(session);
  Write_Usage_File(session);
  if (session.Fled_In_Fear) {
    Door_Print_Line(door, "  `!Come back some day when you are not scared of `#Alec.");
    Door_Print_Line(door, "  `!Don't forget to change the underwear that you just soiled.");
    Door_Print_Line(door,
                    "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    Door_Blank_Lines(door, 1);
  }
  if (!session.Killed_In_Lair) {
    Door_Print_Line(door, "  `!You find your way back into Town.  Perhaps wishing that ");
    Door_Print_Line(door, "  `!you could have done more exploring in the `#Lair.  ");
    Door_Blank_Lines(door, 1);
  }
  Door_More(door);
  session.door.End_Program(0);
}

}  // namespace murk
