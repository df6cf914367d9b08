/*
 * Takes a connected caller from the loaded drop file to the Lair's menu, or ends the visit on the
 * way. Igm_Main is the spine: it loads and checks the records, shows the title, reads the
 * configuration, scans LORD's OUT files, finds the module's player record and then settles waking,
 * the daily limit, credits and the meeting in the forest. The steps share the Session, mostly its
 * visit count and the flags Repeat_Visit, Asleep_Per_Out_File and Inside_Lair, so their order
 * matters. Paths that finish the visit call exit functions and do not come back to their caller.
 */
#include "visit/startup.hpp"

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "core/config.hpp"
#include "core/daily.hpp"
#include "core/file_notices.hpp"
#include "core/left_overs.hpp"
#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/stat_repair.hpp"
#include "lair/inn.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "lair/notices.hpp"
#include "lair/run_in_fear.hpp"
#include "lair/stats.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// OUT.0 .. OUT.150 are the names the module ever looks for.
constexpr int Max_Lord_Out_File = 150;

// Tries the sysop's screen first and stops at the first path that is set and exists, so a custom
// screen hides the installed one. With neither there, the caller gets an error text and a MORE
// prompt, and the visit goes on.
void Show_Title_Screen(Session& session) {
  Terminal& door = session.door;
  // The sysop may draw a screen of their own in the module directory; otherwise the one the
  // module was installed with.
  for (const std::string& title :
       {session.paths.Title_Screen(), session.paths.Shipped_Title_Screen()}) {
    if (!title.empty() && File_Exists(title)) {
      session.door.Show_Ansi_File(Resolve_Path(title), Title_Screen_Limit);
      // The file is shown only up to the limit, so a longer one appears cut off; this notice gives
      // the reason along with the byte count.
      Tell_If_Past_Limit(
          session, title, Title_Screen_Limit,
          "only its first " + std::to_string(Title_Screen_Limit) + " bytes are shown");
      door.Door_Delay(2500);
      return;
    }
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@ERROR DETECTED:  `!This IGM's `%MURKHOL3.ANS `!data file is missing.");
  Door_Print_Line(door, "  `!Please notify your Sysop/Webmaster of this situation immediately.");
  Door_Print_Line(door, "  `!The file is stored in the `$MURKWORK.ZIP `!IGM beta archive.");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(3000);
  Door_More(door);
}

// Handles a start with the WAKEUP argument. It clears the sleeping state, then either sends the
// player on into the Lair or, on the first visit of the day, offers a way back to LORD that costs
// no visit. When it returns, Inside_Lair is true, and Igm_Main still applies the daily limit
// afterwards.
void Wake_Up_Path(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `!You are currently sleeping in the `@Lair's Inn, `!and you");
  Door_Print_Line(door, std::string("  `!are about to be awakened by the awesomely ") +
                            (session.Is_Female ? "sexy `0Alec." : "sexy `0Leilani."));
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Wake_Up(session);
  // Both marks of sleep go together: the session's flag, which Scan_Out_Files set from LORD's
  // directory, and the one in the module's own player record. The record reaches the disk only
  // with a Save_Player_Record further down.
  session.Asleep_Per_Out_File = false;
  session.player.set_Asleep_In_Inn(false);
  // Cleared for the time of the question below; each branch that stays in the module sets it
  // again, which is what lets Enter_Lair skip the meeting with Alec.
  session.Inside_Lair = false;
  if (session.Repeat_Visit) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `!You walk out of the `0Inn's `!front door, and hear `$Alec `!calling ");
    Door_Print_Line(door, "  `!you, so you go chat with him for awhile.  Then you start ");
    Door_Print_Line(door, "  `!wandering around the `#Lair, `!looking for some adventure.");
    Door_Blank_Lines(door, 1);
    door.Door_Delay(1500);
    if (session.player.Conan_Paid()) {
      door.Door_Delay(3000);
      Door_Print_Line(door, "  `$Alec `%reminded you that you are under `!Conan's `%protection, ");
      Door_Print_Line(door, "  `%but that you still need to be on your guard against danger, ");
      Door_Print_Line(door, "  `%while you are in the `#Lair, `%since it is full of `#thieves. ");
      Door_Print_Line(door, "  `6You smile as you remember some of your own thieving adventures. ");
      Door_Blank_Lines(door, 1);
    }
    session.Inside_Lair = true;
  } else {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!After leaving the `0Inn, `!you think about whether you want ");
    Door_Print_Line(door, "  `!to stay in this IGM for awhile, or go back to `@Town`%?");
    Door_Blank_Lines(door, 1);
    Door_Print(door, "    `!Do you wish to return to `@LORD `!now? `0[`$y`#/`$N`0] `#");
    if (Door_Yes_No(door)) {
      Door_Print_Line(door, "`$Yes");
      Door_Blank_Lines(door, 1);
      // The count already includes this trip, and the question is asked only when it is below 2,
      // so zero takes back just this one visit.
      session.player.Visits_Today() = 0;
      // Saved before the caller reads that this trip does not count, so a drop at the MORE
      // prompt below does not count it after all.
      Save_Player_Record(session);
      Door_Print_Line(
          door, "  `0Your `%Visits Today `0stat has been reset to `%Zero.  `0This `%\"wakeup\" ");
      Door_Print_Line(door, "  `0trip will not count against your `%Visits per Day `0limit.");
      Door_Blank_Lines(door, 1);
      Door_More(door);
      // The lines below are the answer No, so this relies on Full_Exit not returning; otherwise
      // the caller would be told that the trip counts after all.
      Full_Exit(session);
    }
    Door_Print_Line(door, "`$No");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!This trip to wake up in the IGM now counts against your ");
    Door_Print_Line(door, "  `!allowed `%Visits per Day `!limit of `$" +
                              std::to_string(session.config.Visits_Per_Day) + ".");
    session.Inside_Lair = true;
    Door_Blank_Lines(door, 1);
  }
  // Reached by a repeat visit and by the answer No; it stores the cleared sleeping mark. The
  // answer Yes has saved its own record before leaving.
  Save_Player_Record(session);
}

// Tells a player who is over the daily limit why they are turned away and ends the visit through
// Leave_Lair. Nothing here lowers Visits_Today, so the refused trip stays in the count.
[[noreturn]] void Visits_Refusal(Session& session) {
  Terminal& door = session.door;
  const std::string limit = std::to_string(session.config.Visits_Per_Day);
  Door_Print_Line(door, "  `!Clearing screen after Pause statement.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Clear_Screen(door);
  Door_Title(door, "  `0Looking for `!Alec `%... `# ");
  if (session.Repeat_Visit) {
    Door_Print_Line(door, "  `!Having just left the `#Lair's `0Inn, `!you find yourself somehow");
    Door_Print_Line(door,
                    "  `!transported back to the `0Forest.  `!You figure that is `0Alec's `!way ");
    Door_Print_Line(door, "  `!of enforcing the `0McCour Clan's `%Visits/Day rule.");
    Door_Print_Line(door, "  `$================================================================= ");
    Door_Blank_Lines(door, 1);
    door.Door_Delay(2000);
  }
  Door_Print_Line(door, "  `%You get hopelessly lost in the `#Dark Forest `%and decide ");
  Door_Print_Line(door, "  `%to try again tomorrow when there will be more light!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%This IGM allows `$" + limit + " `0Visits per Day.");
  Door_Print_Line(door, "  `%You will have to wait until tomorrow to visit `#The Lair `%again. ");
  Door_Blank_Lines(door, 1);
  // The count includes the trip being refused. With a limit of 3 the fourth trip gets here, visit
  // is 4 and ordinals[2] gives "Fourth". Counts outside 2 to 5 have no word in the table and are
  // shown as a number, such as #6.
  const int visit = session.player.Visits_Today();
  static const char* const ordinals[] = {"Second", "Third", "Fourth", "Fifth"};
  if (visit >= 2 && visit <= 5)
    Door_Print_Line(door, std::string("    `@NOTICE:  `$This is your `!") + ordinals[visit - 2] +
                              " `$visit to `0The Lair `$today.");
  else
    Door_Print_Line(door, "    `@NOTICE:  `$This is visit #`!" + std::to_string(visit) +
                              " `$to `0The Lair `$today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "      `$This IGM limits usage to `0" + limit + " `!Visit(s) `$per Day, `!Maximum.");
  Door_Print_Line(door, "  `0============================================================ ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!Running IGM Exit process now `%...");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

}  // namespace

// Runs the whole visit and does not return, as the [[noreturn]] Module_Visit, which ends with this
// call, requires. Load_Info must have run before it, since the time left and the player number are
// taken from session.info.
void Igm_Main(Session& session) {
  Terminal& door = session.door;
  Load_Lord_Player(session);
  // A visit writes both records: one it may not write ends it here (run-time error 5, naming
  // the file and its owner) rather than in the middle of the visit.
  Require_Writable(session.paths.Lord_Players());
  Require_Writable(session.paths.Player_Db());
  // Only ever raises the door's time: 20 minutes against 45 in session.info become 45, while 60
  // stay 60.
  if (session.door.Minutes_Left() < session.info.Minutes_Left)
    session.door.Set_Minutes_Left(session.info.Minutes_Left);
  session.door.Set_Author(std::string(Author_Name).substr(0, 30));

  Show_Title_Screen(session);

  // Has to come before the wake-up path and the limit check, which both use Visits_Per_Day.
  Read_Config(session);
  Find_Spouse_Name(session);
  Clean_Lock_Files(session);
  Repair_Negative(session);
  Repair_Over_Range(session);

  Door_Clear_Screen(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "     `0You begin the trip to `$Murkhollow `#...");
  Door_Blank_Lines(door, 1);
  session.Spouse_Name = " ";

  // Comes before the wake-up path, which clears Asleep_Per_Out_File; scanning afterwards could set
  // the flag again from the player's own OUT file.
  Scan_Out_Files(session);
  Find_Player_Record(session);
  // The count takes in the visit now starting, so 2 means the player was here once before today.
  // Wake_Up_Path and Visits_Refusal pick their texts by this flag, and it must be set before
  // either runs.
  session.Repeat_Visit = session.player.Visits_Today() >= 2;
  session.Is_Female = session.lord.Sex() == Lord_Female;

  // The switch is looked for only as the third argument, at index 2. It is upper-cased first, so
  // /wakeup and /WakeUp match as well.
  if (session.arguments.size() >= 3) {
    std::string third = Upper_Copy(session.arguments[2]);
    if (third == "\\WAKEUP" || third == "/WAKEUP" || third == "-WAKEUP") Wake_Up_Path(session);
  }
  Lair_State& lair = Lair(session);
  // What was used or paid on an earlier visit today is copied to the Lair's state before this
  // visit can change the record, which keeps earlier deeds apart from new ones. On the first visit
  // there is nothing to carry over.
  if (session.player.Visits_Today() > 1) {
    lair.Corridor_Done_Earlier = session.player.Corridor_Used();
    lair.Hall_Done_Earlier = session.player.Hall_Used();
    lair.Garden_Done_Earlier = session.player.Garden_Used();
    lair.Vault_Robbed_Earlier = session.player.Vault_Robbed();
    lair.Conan_Paid_Earlier = session.player.Conan_Paid();
  }
  Door_More(door);
  // The limit itself is still allowed: with 3 visits per day the third goes on and the fourth is
  // refused. A player who has just been woken is held to it too. The call does not return.
  if (session.player.Visits_Today() > session.config.Visits_Per_Day) Visits_Refusal(session);

  session.Set_Class_Word();
  // The loop variable is a reference, so each entry is replaced in place by a code drawn for this
  // visit.
  for (std::string& code : lair.Vault_Codes)
    code = Vault_Code_Of(session.random.Draw(Vault_Code_Draws));
  // Caps the level at 12 for the code that follows: 13 becomes 12, and lower levels stay as they
  // are.
  if (session.lord.Level() > 12) session.lord.Level() = 12;
  lair.Fled_In_Fear = false;

  Show_Credits(session);
  Enter_Lair(session);
}

// Finds who is asleep in the Inn by reading the OUT files in LORD's directory. The number in the
// name is the player's number, so OUT.7 is compared with the spouse and the caller as player 7.
// Sleepers_Count is added to and not reset here, so a second call in one session would count
// everyone twice.
void Scan_Out_Files(Session& session) {
  Door_Print_Line(session.door, "`0  Searching for `!OUT.? `0files created by this IGM. `%...");
  // One listing of the directory answers for all 151 names, so only files that are there are
  // locked and opened.
  const auto entries = List_Directory_Upper(session.paths.lord_dir);
  for (int n = 0; n <= Max_Lord_Out_File; ++n) {
    const std::string name = "OUT." + std::to_string(n);
    if (entries.find(name) == entries.end()) continue;
    std::string first_line;
    {
      // The lock lives only in this inner block and is released before the line is examined, also
      // when continue leaves the block early, so other nodes wait no longer than one short read.
      File_Lock lock = Lock_File(session.locks, session.paths.Out_File(n));
      // Only the first line tells whose the file is.
      auto content = Read_File_Part(session.paths.Out_File(n), First_Line_Limit);
      // A file that was listed but can no longer be read is passed over; an empty one leaves
      // first_line empty and fails the tests below.
      if (!content) continue;
      auto lines = Split_Lines(content->bytes);
      if (!lines.empty()) first_line = lines[0];
    }
    // Colour codes are taken out and the case is levelled first, since a code in the middle of a
    // phrase would keep find from matching it.
    const std::string line = Upper_Copy(Strip_Codes(first_line));
    // The module's OUT file stays in LORD's directory after its player wakes up, then saying
    // "is visiting": only the sleeping line makes a sleeper, for the count, the spouse and the
    // player alike.
    if (line.find("\"MURKHOLLOW\"") == std::string::npos) continue;
    if (line.find("IS SLEEPING AT") == std::string::npos) continue;
    ++session.Sleepers_Count;
    if (n == session.lord.Married_To()) session.Spouse_Asleep = true;
    if (n == session.info.PlayNum) session.Asleep_Per_Out_File = true;
  }
}

void Show_Credits(Session& session) {
  Terminal& door = session.door;
  Door_Clear_Screen(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("    `@LORD IGM`%: `0") + Program_Name + "`%" + Version_Text);
  Door_Print_Line(door, "    `!Compile Date:  `$October 03, 2007.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Door_Print_Line(door, "  `!Written by `0The Murkhollow Team`!; questions and ideas reach us");
  Door_Print_Line(door, "  `!through the sysop of this BBS.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!The Lair and the McCour clan were dreamed up by the players of the");
  Door_Print_Line(door, "  `!first BBS that ran this module.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Door kit: our own, written for today's telnet and terminal BBSes.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Thanks to the author of `@Legend of the Red Dragon`! for the realm");
  Door_Print_Line(door, "  `!that all of this lives in.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Dedicated to every sysop who kept a node running for their callers.");
  Door_Blank_Lines(door, 1);
  // A record that shows the player as not in the game is set back to 1 and stored at once; one
  // already marked is not written again.
  if (!session.lord.On_Now()) {
    session.lord.On_Now() = 1;
    Door_Print_Line(door, "  `!NOTE:  Turned player's On_Now LORD Stat back on.");
    Store_Lord_Player_On(session);
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Clearing screen after the pause prompt.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Clear_Screen(door);
}

// Plays the meeting with Alec and leads to the Lair's menu, or out of the module if the player
// runs. It relies on Lair_Menu not returning: after the early calls, control would otherwise drop
// into the scene they are meant to skip.
void Enter_Lair(Session& session) {
  Terminal& door = session.door;
  const std::string name = session.lord.Name();
  if (session.Inside_Lair) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!You are already inside the `#Lair, `!so you get to skip past ");
    Door_Print_Line(door, "  `!the encounter with `0Alec `!in the `#Forest.  `!Have fun now.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `%Displaying the Lair Menu in `$4 `%seconds.");
    door.Door_Delay(4000);
    Lair_Menu(session);
  }
  const bool horse = session.lord.Horse() == 1;
  for (;;) {
    door.Door_Delay(2000);
    // Drawn on every pass of the loop, so a player who comes back from the notices or the stats
    // has another chance at the amulet before Alec appears again.
    if (Amulet_Found(session.random.Draw(Amulet_Draws))) {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, horse
                                ? "  `0Riding along, you find an amulet lying on the forest path."
                                : "  `0As you walk, you find an amulet lying on the forest path.");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `!As you pick it up, the `0Green Amulet `!flashes and vanishes.");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door,
                      "    `!An eerie voice says, `#\"You are granted a pass from having to ");
      Door_Print_Line(door,
                      "    `#gain `0Alec's `#permission to enter the `@Lair, `!" + name + "`%,");
      Door_Print_Line(door, "    `#during this visit.\" ");
      Door_Blank_Lines(door, 1);
      Door_More(door);
      Lair_Menu(session);
    }
    Door_Title(door, "  `0Something Scary Happens!");
    Door_Print_Line(door, "  `!As you follow a dark path through the forest, a tall man dressed");
    Door_Print_Line(door, "  `!all in black steps out from behind a tree.  His long cape stirs in");
    Door_Print_Line(door, "  `!the wind, and his `#ice-cold blue eyes `!stare right through you.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0\"Who dares to trespass on MY land?\"`!, he demands.");
    // Horse_Status is 0 without a horse, 1 while a rider faces Alec, and 2 once the rider has
    // agreed to follow him.
    Lair(session).Horse_Status = horse ? 1 : 0;
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `$(`@A`$)`%- `0Answer the stranger's questions");
    Door_Print_Line(door, "    `$(`@R,Q`$)`%- `!Quit. `%Run away in fear for your life");
    Door_Print_Line(door, "    `$(`@V`$)`%- `0View your `@LORD `0Stats");
    Door_Print_Line(door, "    `$(`@1`$)`% - `0View the IGM Notices");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0Enter_IGM: `%(`![`0Options: `$ARQV1`!]`%) `$ ");
    Door_Print(door, "    `!What is your choice, `$" + name + "?`!: `$");
    const char choice = Door_Get_Choice(door, "ARQV1");
    Door_Echo_Choice(door, choice);
    switch (choice) {
      case '1':
        door.Door_Delay(1500);
        Show_Notices(session);
        door.Door_Delay(2000);
        // Goes on with the for loop, not just out of the switch, so the whole meeting is played
        // again from its opening delay.
        continue;
      case 'V':
        door.Door_Delay(1500);
        Stats_Screen(session);
        door.Door_Delay(2000);
        continue;
      case 'R':
      case 'Q':
        Run_In_Fear(session);
        // The case has no break and depends on Short_Exit ending the visit; if it returned, the
        // player who fled would go on to accept Alec's offer.
        Short_Exit(session);
      // Only A gets here, as the other accepted keys have their own cases. The break leaves the
      // switch and the acceptance below follows.
      default:
        break;
    }
    door.Door_Delay(1500);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!\"I am `$" + name + "`!, a great `0" + session.Class_Word +
                              "`!, on a quest for riches, honour and");
    Door_Print_Line(door, std::string("  `!") +
                              (session.Is_Female ? "handsome studs" : "sexy wenches") +
                              ",\" you answer proudly.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `!The stranger laughs.  `0\"Then you have come to the right man.  I am");
    Door_Print_Line(
        door, "  `#Alec McCour`0, a thief of the `#McCour clan`0.  Follow me to our `@Lair`0,");
    Door_Print_Line(door, "  `0and you shall see riches you never dreamed of.\"");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!To view the `0IGM Notices, `!use the `#Lair Menu `!command.  ");
    Door_Print_Line(door, "  `0========================================================= ");
    Door_Blank_Lines(door, 1);
    Lair(session).Horse_Status = horse ? 2 : 0;
    Door_More(door);
    Lair_Menu(session);
  }
}

// Pads a single digit to two characters, so 7 gives "07" and 10 stays "10".
std::string Vault_Code_Of(int draw) {
  return draw <= 9 ? "0" + std::to_string(draw) : std::to_string(draw);
}

// Exactly one value wins, so the odds are set by the range Amulet_Draws that Enter_Lair passes to
// Draw.
bool Amulet_Found(int draw) {
  return draw == 2;
}

}  // namespace murk
