/*
 * Sells a guarded room, puts the player to bed as the end of the visit, and plays the morning
 * scene in the run LORD starts at the next logon. Stay_The_Night settles the payment and hands
 * over to Go_To_Sleep, which writes the OUT file and ends the program; Wake_Up, in the later run,
 * takes the sleeping marks back and pays or heals the player. Both halves store their changes
 * before they print their scene, so a dropped connection leaves a complete night or a complete
 * morning. What passes from one run to the other lies in the stored records and the OUT file, not
 * in memory.
 */
#include "lair/inn.hpp"

#include <algorithm>
#include <string>

#include "common/lock_file.hpp"
#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/lair_menu.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Hit points a night of passion adds to the maximum. Settle_The_Morning passes it through
// Bounded_Change with Stat_Cap, so a maximum close to the cap gains less than 25.
constexpr std::int16_t Lay_Hit_Max_Bonus = 25;

// The words that differ between a female and a male guest.
struct Inn_Words {
  const char* spouse;             // "husband"
  const char* spouse_possessive;  // "husband's"
  const char* spouse_pronoun;     // "his"
  const char* waker;              // "Alec"
  const char* waker_pronoun;      // "he"
  const char* waker_says;         // "the red-hot hunk says"
  const char* lover;              // "him."
};

// Chosen by the sex of the guest, not of the person described. The values are positional and must
// follow the field order of Inn_Words.
constexpr Inn_Words Female_Guest = {
    "husband", "husband's", "his", "Alec", "he", "the red-hot hunk says", "him."};
constexpr Inn_Words Male_Guest = {
    "wife", "wife's", "her", "Leilani", "she", "the red-hot babe says", "her."};

const Inn_Words& words_for(const Session& session) {
  return session.Is_Female ? Female_Guest : Male_Guest;
}

std::string fmt(std::int32_t value) {
  return Format_Commas(value);
}

// The OUT file is rewritten whole under its lock, and by renaming a finished file over it, so
// LORD never reads half of one.
void Write_Out_File(Session& session, const std::string& content) {
  const std::string path = session.paths.Out_File(session.info.PlayNum);
  // Taken on the very path that is about to be replaced. The lock object lives to the end of the
  // function, so it still covers the rename.
  File_Lock lock = Lock_File(session.locks, path);
  Replace_File(path, content);
}

// The program as LORD is to start it again. Its directory is already absolute (found the way the
// program was started), so the command works from whatever directory LORD runs it in.
std::string Program_Path(const Session& session) {
  return session.paths.program_dir + Name_Of(session.paths.program_file);
}

}  // namespace

// Uses the same program path and LORD directory that Inn_Takes_Sleepers tests, so the command
// written to the OUT file is the one found to fit and to run.
std::string Wake_Up_Command(const Session& session) {
  return Wake_Up_Command(Program_Path(session), session.paths.lord_dir);
}

bool Inn_Takes_Sleepers(Session& session) {
  const std::string program = Program_Path(session);
  const std::string& lord_dir = session.paths.lord_dir;
  const bool fits = Wake_Up_Command_Fits(program, lord_dir);
  if (fits && Wake_Up_Command_Runs(program, lord_dir)) return true;
  // A command cut short, or split at a blank, would start the module with a LORD directory that
  // does not exist (or start nothing) at every logon of the player, who would never wake up: no
  // room is sold instead.
  const std::string command = Wake_Up_Command(program, lord_dir);
  // Length is the first reason given: a command that is too long and also holds a blank is
  // reported as too long, and the blank comes up once the paths are shorter.
  const std::string why =
      fits ? "holds a blank or a '*', and LORD splits its command lines at blanks and puts the "
             "node number in place of '*'; use a path without them (a link) for the program (" +
                 program + ") and the LORD directory (" + lord_dir + ")"
           : "is " + std::to_string(command.size()) +
                 " characters long, and an OUT file's line holds " +
                 std::to_string(Out_File_Line_Max) + "; shorten the path of the program (" +
                 program + ") or of the LORD directory (" + lord_dir + ")";
  session.log.Line("the Inn sells no rooms: the command that wakes a sleeper up, \"" + command +
                   "\", " + why);
  Terminal& door = session.door;
  Door_Print_Line(door, "  `@Sorry, no rooms tonight: `0LORD could not wake you up on this BBS.");
  Door_Print_Line(door, "  `0Nothing was charged.  Please tell your sysop about it.");
  Door_Blank_Lines(door, 1);
  return false;
}

// Either returns to the menu with nothing charged, after a refusal, a No or too little gold, or
// goes into Go_To_Sleep and does not come back. However the room was paid for, Room_Price holds
// the amount that may have to be refunded.
void Stay_The_Night(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Staying The Night at `$Alec's `0Inn");
  if (!Inn_Takes_Sleepers(session)) {
    Door_More(door);
    return;
  }
  if (Room(session).Has_Room_Key) {
    Door_Print_Line(door, "  `%\"I can see that you already have the room key `6...  `%I shall ");
    Door_Print_Line(door,
                    "  `%show you to your room in my `$Inn,\" `0Alec `!tells you. `%\"And I ");
    Door_Print_Line(door, "  `%hope you enjoyed your visit earlier today with `$Lady Zelda.`%\" ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    // A refund has to match what was paid, so a key holder goes to bed with the key's price and
    // not with the price by level.
    Room(session).Room_Price = Room(session).Room_Key_Price;
    // Go_To_Sleep does not return, which is why no return follows; otherwise the key holder would
    // go on to be offered the room again.
    Go_To_Sleep(session, Room(session).Room_Price);
  }
  Room(session).Room_Price = Room_Price_For(session.lord.Level());
  Door_Print_Line(door, "  `%Knowing how safe this hide-out is, you speak with `0Alec `%about ");
  Door_Print_Line(door, "  `%staying the night here.  He offers you a guarded room for ");
  Door_Print_Line(door,
                  "  `$" + fmt(Room(session).Room_Price) + "`% Gold Coins, in the `#Lair's `$Inn.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"By the way, if you are married, and your spouse is staying ");
  Door_Print_Line(door, "  `0with us already, you get to sleep with them `%-- `0and I will ");
  Door_Print_Line(door, "  `0refund your Room Rent fee to you,\" `!Alec `%tells you. ");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "   `!So, will you pay the rental fee? `0[`$y`#/`$N`0] `#");
  if (!Door_Yes_No(door)) {
    Door_Print_Line(door, "No");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `#Okay, your choice, but the protection is unbeatable!");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  Door_Print_Line(door, "`$Yes");
  // Gold equal to the price is enough: at level 3 a player with exactly 3,000 gets the room and
  // keeps 0. Checking before the subtraction keeps the gold from going below zero.
  if (session.lord.Gold() < Room(session).Room_Price) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@\"Stop bugging me,\" `0Alec `%declares! ");
    Door_Print_Line(door, "  `@\"I said `$" + fmt(Room(session).Room_Price) + "`@ in Gold!\" ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  session.lord.Gold() -= Room(session).Room_Price;
  Store_Lord_Player_On(session);
  Room(session).Has_Room_Key = true;
  Door_Blank_Lines(door, 1);
  Go_To_Sleep(session, Room(session).Room_Price);
}

// Down to the last save it changes and stores the state without printing; after that it tells the
// story from what fairy_leaves and healed remember. Leave_Lair ends the program, which makes the
// [[noreturn]] of the declaration hold.
void Go_To_Sleep(Session& session, std::int32_t price) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Player_Record& player = session.player;
  const Inn_Words& words = words_for(session);
  if (player.Spouse_Num() != lord.Married_To()) player.Spouse_Num() = lord.Married_To();

  // The night is stored whole before anything is shown or waited for: the room, the fairy who
  // leaves and the wounds she heals, and the rent Alec gives back to a sleeping spouse's partner.
  const bool fairy_leaves = session.info.Fairy;
  std::int32_t healed = 0;
  if (fairy_leaves) {
    session.info.Fairy = false;
    // With a maximum of 120 and 85 hit points, 35 are healed; with 130 the difference of -10
    // becomes 0. Points above the maximum are left alone here, since the morning buys them from
    // the sleeper.
    healed = std::max(0, std::int32_t{lord.Hit_Max()} - std::int32_t{lord.Hit_Points()});
    if (healed > 0) lord.Hit_Points() = lord.Hit_Max();
  }
  // Bounded_Change gives the amount to add, held so that the gold does not pass Max_Gold. The
  // morning's pay and its hit-point bonus go through the same call.
  if (session.Spouse_Asleep)
    lord.Gold() += Bounded_Change(lord.Gold(), price, Max_Gold, 0, Add_Capped);
  Write_Out_File(session, std::string("is sleeping at `#\"Murkhollow\".\r\n") +
                              Wake_Up_Command(session) + "\r\n");
  // Three marks of one night: the one in the player record lasts into the next run once saved, the
  // two in the session serve this run. Settle_The_Morning clears all three.
  player.set_Asleep_In_Inn(true);
  session.Sleep_Confirmed = true;
  session.Asleep_Per_Out_File = true;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  // The fairy is the one field of the drop file changed here, so without her there is nothing to
  // write back.
  if (fairy_leaves) Write_Info_Back(session);

  Door_Title(door, "  `#Getting your `0Inn `#Room");
  Door_Print_Line(door, "  `0Alec `!leads you to a private room guarded by two huge warriors!  ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `%Going inside, you lay your `0" + lord.Weapon_Name() + " `%on a nearby chair. ");
  Door_Print_Line(
      door, "  `%You then pull off your `0" + lord.Armour_Name() + " `%and lay it down there ");
  Door_Print_Line(door, "  `%too.  You crawl into the soft bed, and soon fall fast asleep, ");
  Door_Print_Line(door, "  `%dreaming of the day you will slay the `@Red Dragon`%! ");

  if (fairy_leaves) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `6While you sleep, your little `#Fairy `6leaves, and goes home.");
    Door_Print_Line(door, "  `6After all, he gets his freedom back now that you are sleeping. ");
    // The pause of giving the drop file back to LORD, written above with the rest.
    door.Door_Delay(2000);
    if (healed > 0) {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door,
                      "  `6But before he goes, your `#Fairy `6leaves you a parting present: ");
      Door_Print_Line(door, "  `6he sprinkles some of his magic dust over your wounds, and they ");
      Door_Print_Line(door, "  `6close up while you sleep.");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `%You had `$" + fmt(healed) + " `0wounded `!Hit-Points `0healed.");
    }
  }

  if (session.Spouse_Asleep) {
    // The start-up leaves the spouse's name blank; the screens that name the spouse find it.
    Find_Spouse_Name(session);
    Door_Blank_Lines(door, 1);
    Door_More(door);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `$Alec `!wakes you up after a few minutes.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `0\"I just remembered that `#" + session.Spouse_Name +
                              ", `0your `%" + words.spouse + ", ");
    Door_Print_Line(door, "    `0is sleeping in one of our `!Inn's `0other rooms.  `0So I am");
    Door_Print_Line(door,
                    "    `0refunding your rent of `$" + fmt(price) + " `!Gold `0and moving you");
    Door_Print_Line(door, std::string("    `0over to `%") + words.spouse_pronoun +
                              " `0room,\" `$Alec `%says to you. ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!Happily, you pick up your weapon and armour, and you follow ");
    Door_Print_Line(
        door, "  `$Alec `!as he guides you to where `$" + session.Spouse_Name + " `!is sleeping. ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!You lay your weapon and armour down on a chair near the bed, ");
    Door_Print_Line(door, std::string("  `!and lie down beside your `%") + words.spouse +
                              ", `!and go back to sleep. ");
    door.Door_Delay(2500);
  }

  Door_Blank_Lines(door, 1);
  Door_More(door);
  Save_Player_Record(session);
  // Leave_Lair sets the record's sleeping mark anew from this kind; another kind would clear the
  // mark while the OUT file still says the player is asleep.
  Leave_Lair(session, Leaving::Asleep_In_Inn);
}

namespace {

// What the morning brought the sleeper (see Settle_The_Morning).
struct Morning {
  std::int32_t extra = 0;   // hit points above the maximum, taken off
  std::int32_t paid = 0;    // the gold paid for them
  std::int32_t healed = 0;  // wounds healed
  bool passion = false;     // a night of passion with the waker
  int visits = 0;           // the visits of the day before this morning's count
};

// The morning is stored whole before its first pause: the sleeper is awake (the OUT file says so
// too), paid for the hit points above the maximum and healed, has had a night of passion with the
// waker when one is due, and has the day's visit counted.
Morning Settle_The_Morning(Session& session) {
  Lord_Player& lord = session.lord;
  Player_Record& player = session.player;
  Morning morning;
  session.Asleep_Per_Out_File = false;
  session.Sleep_Confirmed = false;
  player.set_Asleep_In_Inn(false);
  morning.extra = std::max(0, std::int32_t{lord.Hit_Points()} - lord.Hit_Max());
  if (morning.extra > 0) {
    // Keeps the gold really added, which is less than the full pay when the purse is near
    // Max_Gold; the screen and the day's total use this figure.
    morning.paid = Bounded_Change(lord.Gold(), Pay_For_Extra_Hit_Points(morning.extra), Max_Gold, 0,
                                  Add_Capped);
    lord.Gold() += morning.paid;
    if (morning.paid > 0) player.Gold_Today() += morning.paid;
    lord.Hit_Points() = lord.Hit_Max();
  }
  // Read after the block above, so a player who just lost extra points stands at the maximum and
  // has 0 to heal: pay and healing exclude each other.
  morning.healed = std::max(0, std::int32_t{lord.Hit_Max()} - lord.Hit_Points());
  if (morning.healed > 0) lord.Hit_Points() = lord.Hit_Max();
  // Must be decided before Visits_Today is set further down, since the test asks for the count as
  // it was stored. A spouse asleep in the inn rules the night out whatever the charm.
  morning.passion = !session.Spouse_Asleep &&
                    lord.Charm() >= Charm_For_Passion(lord.Level(), session.Is_Female) &&
                    player.Visits_Today() == 1;
  if (morning.passion) {
    lord.Lays() += Bounded_Change(lord.Lays(), 1, Stat_Cap, 0, Add_Capped);
    Count_Up(player.Lays_Today(), 1);
    const std::int32_t hp_bonus =
        Bounded_Change(lord.Hit_Max(), Lay_Hit_Max_Bonus, Stat_Cap, 0, Add_Capped);
    // Raised after the healing, so hit points stay at the old maximum: a player healed to 120 gets
    // up with 120 of 145. The day's total takes the bonus really added, not the full 25.
    lord.Hit_Max() += hp_bonus;
    player.Max_Hp_Today() += hp_bonus;
  }
  // Has to come before the reset that follows, or the screen would show 1 to a player with more
  // visits.
  morning.visits = player.Visits_Today();
  if (!session.Repeat_Visit) player.Visits_Today() = 1;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  // Written without a second line, so LORD finds no command here that would start the module with
  // \WAKEUP at a later logon.
  Write_Out_File(session, "is visiting at `#\"Murkhollow\".\r\n");
  return morning;
}

void Show_The_Waking(Session& session, const Inn_Words& words) {
  Terminal& door = session.door;
  Door_Title(door, "  `#The next morning over at the `!Lair's `0Inn `%...");
  Door_Print_Line(door, std::string("  `!You are awakened by the extremely sexy `#") + words.waker +
                            " `!on this ");
  Door_Print_Line(door, "  `!wonderful morning`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "    `%\"`$" + session.lord.Name() + "`!, `%it's time to wake up`$!`0,`%\" ");
  Door_Print_Line(door, std::string("    `0") + words.waker_says + " to you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  `!A few random thoughts pass through your head as `0") +
                            words.waker_pronoun + " `!is talking. ");
  Door_Print_Line(door, "  `!Not thoughts of sleeping, but of something naughty `6...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You wake up ready for battle, `%... `!or for some hot passion`%! ");
  Door_Print_Line(door, "  `!All of your `%Hit-Points `!have been recharged. ");
  Door_Blank_Lines(door, 1);
}

void Show_The_Pay_And_The_Healing(Session& session, const Inn_Words& words,
                                  const Morning& morning) {
  Terminal& door = session.door;
  if (morning.paid > 0) {
    Door_Print_Line(door, "  `@ - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
    Door_Print_Line(door, "  `%\"`0We recently decided to pay our customers for any");
    Door_Print_Line(door, "  `0temporary `%Hit-Points `0that they wake up with.  So");
    Door_Print_Line(door, "  `0here is `$" + fmt(morning.paid) +
                              " `!Gold Coins `0for them,`%\" `!" + words.waker + " `%says.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `#  You add the `0Gold coins `#to your purse.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `0  You currently have `!" + fmt(session.lord.Gold()) + " `#Gold in Hand.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0  \"We healed `$" + fmt(morning.extra) +
                              " `!temporary Hit-Points `0that you had.\" ");
    Door_Blank_Lines(door, 1);
  }
  if (morning.healed > 0) {
    Door_Print_Line(door, "  `0Your injuries are all healed`%!  `$" + fmt(morning.healed) +
                              " `!Hit-points `0were healed. ");
    Door_Blank_Lines(door, 1);
  }
}

void Show_Getting_Dressed(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `!You get out of your bed, and slip into your `$" +
                            session.lord.Armour_Name() + ", ");
  Door_Print_Line(
      door, "  `!and pick up your `$" + session.lord.Weapon_Name() + ", `!and are now ready for ");
  Door_Print_Line(door, "  `!anything that the new day might bring you.");
  Door_Blank_Lines(door, 1);
}

// A kiss for a spouse asleep in the inn, or else the night of passion, when there was one.
void Show_The_Kiss_Or_The_Passion(Session& session, const Inn_Words& words,
                                  const Morning& morning) {
  Terminal& door = session.door;
  // The spouse comes first and returns; morning.passion is false in that case anyway, as
  // Settle_The_Morning asks for no spouse asleep.
  if (session.Spouse_Asleep) {
    // The name Go_To_Sleep looked up belonged to the run that ended that night, so this run has to
    // find it again before printing it.
    Find_Spouse_Name(session);
    Door_Print_Line(
        door, "  `!You pause long enough to kiss your spouse, `$" + session.Spouse_Name + ", `!on");
    Door_Print_Line(door, std::string("  `!the cheek, being careful not to disturb your `%") +
                              words.spouse_possessive + " `!sleep.");
    Door_Blank_Lines(door, 1);
    return;
  }
  if (!morning.passion) return;
  Door_Print_Line(door, std::string("  `0Feeling extremely turned on by `#") + words.waker +
                            ", `0you let loose all of your");
  Door_Print_Line(door,
                  std::string("  `0inhibitions, and engage in some really steamy passion with `%") +
                      words.lover);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$You get `!LAID `$by that sexy hot tamale. Boy was it good`%!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  `!Afterwards, you both get dressed, and ") + words.waker +
                            " `!sends you off with a ");
  Door_Print_Line(door, "  `!kiss, to go looking for some new adventures`%! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You sense that you feel `%healthier `!after the love-making. ");
  Door_More(door);
}

void Show_The_Day_Ahead(Session& session, const Morning& morning) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `0You have made `$" + std::to_string(morning.visits) + " `!Visits `0so far today.");
  Door_Blank_Lines(door, 1);
  if (session.Repeat_Visit) {
    Door_Print_Line(door, "  `!You leave your room in the `0Inn, `!and start looking around");
    Door_Print_Line(door, "  `!outside to see what you want to do next on this fine day.");
  } else {
    Door_Print_Line(door, "  `!You head out of the `#Lair's `0Inn, `!trying to decide whether ");
    Door_Print_Line(door, "  `!to stick around awhile, or head for `0Town `%...");
  }
  Door_Print_Line(door, "  `#============================================================= ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

// Settles first and hands the figures on as a Morning, because the records already hold the new
// values and no longer show what was paid or healed. Unlike Go_To_Sleep it returns, so the visit
// can go on.
void Wake_Up(Session& session) {
  const Inn_Words& words = words_for(session);
  const Morning morning = Settle_The_Morning(session);
  Show_The_Waking(session, words);
  Show_The_Pay_And_The_Healing(session, words, morning);
  Door_More(session.door);
  Show_Getting_Dressed(session);
  Show_The_Kiss_Or_The_Passion(session, words, morning);
  Show_The_Day_Ahead(session, morning);
}

// Level 5 pays 5,000; level 12 reaches the limit, and level 15 still pays 12,000. There is no
// lower limit, so level 0 would give 0.
std::int32_t Room_Price_For(int level) {
  return std::min(level * 1000, 12000);
}

// Ten extra points bring 700 gold. The 32-bit product fits up to 30,678,337 points, and holding
// the pay to Max_Gold is left to the caller.
std::int32_t Pay_For_Extra_Hit_Points(std::int32_t extra) {
  return extra * 70;
}

// Level 4 gives 500 for a woman and 400 for a man. The caller tests for at least this much, so a
// charm equal to the figure is enough.
std::int32_t Charm_For_Passion(int level, bool female) {
  return level * (female ? 125 : 100);
}

}  // namespace murk
