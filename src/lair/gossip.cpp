/*
 * Runs the menu where players read and add to a gossip file they share. Talk_With_Locals loops
 * over that menu: one choice reads the file and pages it out, another appends a two-line entry and
 * then trims the file. Locking is left to the file calls, which take session.locks, while the
 * prompts and pauses come between those calls. Text is cleaned when it is entered and again when
 * it is listed.
 */
#include "lair/gossip.hpp"

#include <string>
#include <vector>

#include "common/file_limits.hpp"
#include "common/gossip_file.hpp"
#include "core/file_notices.hpp"
#include "text/coded_text.hpp"

namespace murk {
namespace {

constexpr int Gossip_Text_Max = 75;
constexpr int Lines_Per_Page = 22;
// Handed to the trim, which keeps two lines fewer: 22 - 2 = 20 lines, or ten entries of two lines.
// An even number keeps speakers and texts in whole pairs.
constexpr std::uint8_t Talk_Page_Lines = 22;

// What a reader is shown of a stored line: each backtick goes with the character after it, and
// what is left is shown as text one caller left for others, since the file is shared and may have
// been written by another program: one caller's bytes must not drive another caller's terminal.
std::string visible_gossip(std::string_view line) {
  // A backtick in the last place moves i past the end and the loop simply stops, so nothing beyond
  // the line is read. "`0Hi" leaves "Hi", and of two backticks in a row both go.
  std::string visible;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '`')
      ++i;
    else
      visible += line[i];
  }
  // Cleaning comes after the codes are out, so it sees the characters in the order the reader will
  // get them.
  return Shared_Text(visible);
}

void Tell_Gossip_Past_Limit(Session& session) {
  Tell_If_Past_Limit(session, session.paths.Gossip_File(), Gossip_File_Limit,
                     "only its newest lines, in its last " + std::to_string(Gossip_File_Limit) +
                         " bytes, are read, and the next trim keeps only those");
}

}  // namespace

void Add_Gossip(Session& session) {
  Terminal& door = session.door;
  // The name and the text are cleaned before they are shown or stored: both reach every reader.
  const std::string speaker_line = "  `0" + Shared_Text(session.lord.Name()) + " `3said:";
  Door_Print_Line(door, "  `!Please tell us your gossip:");
  Door_Print(door, "  `#> `%");
  std::string text;
  Door_Input_Line(door, text, Gossip_Text_Max, false);
  // Cleaned before the test for empty, so an answer that cleaning strips to nothing is aborted
  // too, instead of being stored as an entry without text.
  text = Shared_Text(text);
  Door_Blank_Lines(door, 1);
  if (text.empty()) {
    Door_Print_Line(door, "  `%Your gossip was aborted!");
    return;
  }
  Door_Print_Line(door, "  `0You said:  `%" + text);
  Door_Blank_Lines(door, 1);
  const std::string text_line = "  `0" + text;
  Door_Print_Line(door, "  `#Writing your gossip to the `%MURKTALK.TXT `#file.");
  Door_Print_Line(door, "    `#Line 1: `%" + speaker_line);
  Door_Print_Line(door, "    `#Line 2: `%" + text_line);
  Door_Blank_Lines(door, 1);
  // The two strings just previewed are the ones stored, speaker first, in one call so that the
  // pair stays together.
  Append_Gossip_Entry(session.locks, session.paths.Gossip_File(), speaker_line, text_line);
}

void Show_Gossip(Session& session) {
  Terminal& door = session.door;
  // Read whole, then shown without the lock: the listing waits for the player at its pauses.
  const std::vector<std::string> lines =
      Read_Gossip_Lines(session.locks, session.paths.Gossip_File());
  Tell_Gossip_Past_Limit(session);
  int on_page = 0;
  for (const std::string& line : lines) {
    // The stored colour codes are gone by now, so the whole line takes the colour set here.
    Door_Print_Line(door, "`$" + visible_gossip(line) + "`%");
    if (++on_page == Lines_Per_Page) {
      Door_Print_Line(door, "  `%Press a key to display next screen of data `6...");
      Door_More(door);
      Door_Clear_Screen(door);
      on_page = 0;
    }
  }
}

void Trim_Gossip_File(Session& session, std::uint8_t page_lines) {
  // Told before the trim, because the message speaks of what the next trim will keep.
  Tell_Gossip_Past_Limit(session);
  const Gossip_Trim trim = Trim_Gossip(session.locks, session.paths.Gossip_File(), page_lines);
  if (!trim.bypassed) return;
  Door_Blank_Lines(session.door, 1);
  Door_Print_Line(session.door, "  `!The MURKTALK.TXT file contains `$" +
                                    std::to_string(trim.lines) + " `!lines.");
  Door_Print_Line(session.door, "  `!Bypassing the Trim_Gossip_File process.");
}

void Talk_With_Locals(Session& session) {
  Terminal& door = session.door;
  // Done once, before the loop, so that the first listing has a file to read.
  Create_Default_Gossip_If_Missing(session.locks, session.paths.Gossip_File());
  for (;;) {
    Door_Title(door, "  `#Talking With The Locals...");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `$(`@D`$) `%- `!Display old Gossip. `$(`@A`$) `%- `!Add to Conversation. ");
    Door_Print_Line(door,
                    "  `$(`@Q`$) `%- `!Skip doing Gossip.  `0Lair Gossip Options: `![`$DAQ`!]`%) ");
    Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `@");
    const char choice = Door_Get_Choice(door, "DAQ");
    Door_Echo_Choice(door, choice);
    if (choice == 'D') {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `%Here is the gossip that other warriors have said recently: ");
      Door_Blank_Lines(door, 1);
      Show_Gossip(session);
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `!Re-displaying Conversations Menu after pause.");
      Door_More(door);
    } else if (choice == 'A') {
      Door_Blank_Lines(door, 2);
      Door_Print_Line(door, "  `!Tell me your gossip, `0wise one `%...");
      Door_Blank_Lines(door, 1);
      Add_Gossip(session);
      Door_Print_Line(door, "  `!Thanks pardner for giving us some new juicy gossip! ");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `%Stand by while Gossip file changes are processed.");
      Door_Print_Line(door, "    `%Be patient, this task takes a minute or two.");
      Trim_Gossip_File(session, Talk_Page_Lines);
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `!Re-displaying Conversations Menu in 4 seconds.");
      door.Door_Delay(4000);
    } else {
      // Q ends up here, and this return is the loop's one way out; the other two branches fall
      // through to the menu again.
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `!OK-dokey, come back sometime when you have some juicy gossip.");
      door.Door_Delay(2500);
      Door_Blank_Lines(door, 1);
      Door_More(door);
      door.Door_Delay(1250);
      return;
    }
  }
}

}  // namespace murk
