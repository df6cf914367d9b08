#include "lair/gossip.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"

namespace murk {
namespace {

constexpr int Gossip_Text_Max = 75;
// The trim copies lines of at most this many characters; the listing reads up to a short string.
constexpr std::size_t Trim_Line_Max = 80;
constexpr std::size_t Show_Line_Max = 255;
constexpr int Lines_Per_Page = 22;
constexpr std::uint8_t Talk_Page_Lines = 22;

constexpr const char* Default_Gossip[] = {
    "  `0Leilani`3 said:",
    "  `%Alec, who's that guy Seth you brought back to the Lair last night?",
    "  `0Alec`3 said:",
    "  `%Uhhhh... Some wandering warrior I ran into in the woods!",
    "  `0Leilani`3 said:",
    "  `%I wonder if he'll show up like he said he would ..",
    "  `0Seth Able`3 said:",
    "  `%Hey Leilani, How are you doing today?",
    "  `0Leilani`3 said:",
    "  `%Hi ya cute stuff!  I just knew you'd come back to see me!",
    "  `0Alec`3 said:",
    "  `%Oh, please, not the mushy stuff again!",
    "  `0Leilani`3 said:",
    "  `%Clam it Alec! So, Seth, did ya enjoy the pond of ecstacy?",
    "  `0Seth Able`3 said:",
    "  `%But of course darling! <wink>",
    "  `0Garrick`3 said:",
    "  `%So this is what popularity gets you? <grin>",
};

std::string default_content() {
  std::string content;
  for (const char* line : Default_Gossip) {
    content += line;
    content += "\r\n";
  }
  return content;
}

// What a reader is shown of a stored line: each backtick goes with the character after it, and
// control characters (escape sequences among them) and DEL are dropped, since the file is shared
// and may have been written by another program: one caller's bytes must not drive another
// caller's terminal.
std::string visible_gossip(std::string_view line) {
  std::string visible;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '`') {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7f) continue;
    visible += line[i];
  }
  return visible;
}

}  // namespace

void Create_Default_Gossip(Session& session) {
  const std::string path = session.paths.Gossip_File();
  File_Lock lock = Lock_File(path);
  Replace_File(path, default_content());
}

void Create_Default_Gossip_If_Missing(Session& session) {
  const std::string path = session.paths.Gossip_File();
  if (File_Exists(path)) return;
  File_Lock lock = Lock_File(path);
  if (!File_Exists(path)) Replace_File(path, default_content());
}

void Add_Gossip(Session& session) {
  Terminal& door = session.door;
  const std::string speaker_line = "  `0" + session.lord.Name() + " `3said:";
  Door_Print_Line(door, "  `!Please tell us your gossip:");
  Door_Print(door, "  `#> `%");
  std::string text;
  Door_Input_Line(door, text, Gossip_Text_Max, false);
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
  const std::string path = session.paths.Gossip_File();
  File_Lock lock = Lock_File(path);
  // One write of both lines, so an entry's two lines always stay together.
  Append_Text(path, speaker_line + "\r\n" + text_line + "\r\n");
}

void Show_Gossip(Session& session) {
  Terminal& door = session.door;
  std::vector<std::string> lines;
  {
    // Read whole, then shown without the lock: the listing waits for the player at its pauses.
    const std::string path = session.paths.Gossip_File();
    File_Lock lock = Lock_File(path);
    if (std::optional<std::string> content = Read_File_If_Present(path))
      lines = Split_Lines(*content, Show_Line_Max);
  }
  int on_page = 0;
  for (const std::string& line : lines) {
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
  const std::size_t keep = page_lines >= 2 ? page_lines - 2u : 0u;
  const std::string path = session.paths.Gossip_File();
  if (!File_Exists(path)) return;
  std::size_t count = 0;
  {
    File_Lock lock = Lock_File(path);
    std::optional<std::string> content = Read_File_If_Present(path);
    if (!content) return;
    std::vector<std::string> lines = Split_Lines(*content, Trim_Line_Max);
    // An empty file still counts as the one (empty) line a reader finds in it.
    count = std::max<std::size_t>(lines.size(), 1);
    if (count >= keep) {
      const std::size_t drop = std::min(count - keep, lines.size());
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
      Replace_File(path, Join_Lines(lines));
      return;
    }
  }
  Door_Blank_Lines(session.door, 1);
  Door_Print_Line(session.door,
                  "  `!The MURKTALK.TXT file contains `$" + std::to_string(count) + " `!lines.");
  Door_Print_Line(session.door, "  `!Bypassing the Trim_Gossip_File process.");
}

void Talk_With_Locals(Session& session) {
  Terminal& door = session.door;
  Create_Default_Gossip_If_Missing(session);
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
