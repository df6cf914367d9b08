// The editor run in-process on small database files: the keys from the console in memory, the
// dialogs answered from a script, and the file checked byte by byte afterwards.
#include "editor/player_editor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/scripted_dialogs.hpp"
#include "editor/editor_screen.hpp"
#include "editor/record_edits.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/module_records.hpp"
#include "support/test_console.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

using Answer = Scripted_Answer;

// The scripted answers, with what a node does while the sysop types into an input box run just
// before the box answers.
class Typing_Dialogs final : public Dialogs {
 public:
  // Both arguments are kept as references, so they must outlive this object. The hook is also
  // looked up afresh at each input box: a test may set or change Editor_Run's while_typing at any
  // time before the box opens.
  Typing_Dialogs(Scripted_Dialogs& answers, std::function<void()>& while_typing)
      : answers_(answers), while_typing_(while_typing) {}
  // Messages and the two confirmation boxes pass straight through without running the hook. Only
  // the two input boxes give the node its moment, so a file change never falls on a Yes/No
  // question here.
  void Dialog_Message(std::string_view title, std::string_view text) override {
    answers_.Dialog_Message(title, text);
  }
  int Dialog_Yes_No(std::string_view title, std::string_view text) override {
    return answers_.Dialog_Yes_No(title, text);
  }
  int Dialog_Ok_Cancel(std::string_view title, std::string_view text) override {
    return answers_.Dialog_Ok_Cancel(title, text);
  }
  std::string Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                std::string_view default_text, int max_length,
                                bool force_upper) override {
    // The hook must run before the scripted answer is taken. By now the editor has read the record
    // and opened the box, but has not yet had an answer to store, so a file replaced here changes
    // between the editor's read and its write.
    typing();
    return answers_.Dialog_Input_Text(prompt, title, default_text, max_length, force_upper);
  }
  std::int32_t Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                   std::int32_t default_value, std::int32_t minimum,
                                   std::int32_t maximum) override {
    typing();
    return answers_.Dialog_Input_Number(prompt, title, default_value, minimum, maximum);
  }

 private:
  void typing() {
    // Most tests set no hook, and calling an empty std::function would throw
    // std::bad_function_call.
    if (while_typing_) while_typing_();
  }
  Scripted_Dialogs& answers_;
  std::function<void()>& while_typing_;
};

// One editor session on a database file in its own temporary directory. A test calls Put, then Run
// or Refused, then looks at Records, shown and the console, which keeps the last screen. Tests
// that need several sessions make a new Editor_Run for each, so no keys, screen or file carry
// over.
class Editor_Run {
 public:
  Temp_Dir dir{"murk-editor"};
  // Initialised from dir, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const std::string database = dir / "MURKPLAY.DAT";
  Test_Console console;
  std::function<void()> while_typing;  // what a node does while an input box is open
  // Filled by Run once the editor has returned, without the closing credits box. Refused leaves it
  // as it was, so it says nothing about a refused session.
  std::vector<Scripted_Dialogs::Shown> shown;

  // Replaces the whole file rather than adding to it, which lets a hook use it to play a node's
  // rebuild. The tail goes after the last whole record as raw bytes; a few bytes there stand for a
  // record cut short.
  void Put(const std::vector<Player_Record>& records, const std::string& tail = "") const {
    Replace_File(database, Database_Bytes(records) + tail);
  }
  std::vector<Player_Record> Records() const { return standin::Read_Module_Records(database); }

  // The editor from its start to Q: `keys` (each character a key) and the dialogs' answers.
  void Run(std::string_view keys, std::vector<Scripted_Answer> answers = {}, bool debug = false) {
    // The Q is added here, so a test's keys leave it out. Without it the editor would go on asking
    // for keys after the last one the test gave.
    console.Type(keys).Type("Q");
    Scripted_Dialogs dialogs(std::move(answers));
    Typing_Dialogs typing(dialogs, while_typing);
    Player_Editor editor(console, typing, {.database = database, .debug = debug});
    editor.Run();
    // The list is taken before the scripted dialogs go out of scope. The two checks after it catch
    // a session that went another way than the test meant: an answer left over is a box that never
    // opened, and a key left over is one the editor never read.
    shown = dialogs.Dialogs_Shown();
    EXPECT_EQ(dialogs.Answers_Left(), 0u) << "answers the editor never asked for";
    EXPECT_EQ(console.Keys_Left(), 0u);
    // back() and pop_back() are undefined on an empty vector, hence the ASSERT. It returns from
    // Run only, not from the test that called it, so a test that goes on to index shown still
    // needs its own size check.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, " Murkhollow Player Database Editor Credits: ");
    // The credits box closes a normal session, so it is checked once here and dropped. The tests
    // then count only the boxes their own keys brought up: one H with a typed number leaves one
    // entry, not two.
    shown.pop_back();
  }
  // The editor from its start while the dialogs' answers are refused: true when a box refused
  // one (the scripted box stops the program where the real one would ask again).
  bool Refused(std::string_view keys, std::vector<Scripted_Answer> answers, bool debug = false) {
    // Uses the scripted dialogs directly, not through Typing_Dialogs, so while_typing has no
    // effect in this kind of session.
    console.Type(keys).Type("Q");
    Scripted_Dialogs dialogs(std::move(answers));
    Player_Editor editor(console, dialogs, {.database = database, .debug = debug});
    try {
      editor.Run();
    } catch (const Script_Error&) {
      // The exception ends the editor in the middle of a command, so the Q is still unread and the
      // leftover checks of Run would fail here. Only Script_Error counts as a refusal; any other
      // exception goes on to the test and fails it.
      return true;
    }
    return false;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& dialog : shown)
      titles.push_back(dialog.title);
    return titles;
  }
};

// The text of a screen's columns `column` .. `column` + `width` - 1 on `row`, trailing blanks cut.
std::string Text_At(const Test_Console& console, int column, int row, int width) {
  const std::string line = console.Row_Text(row);
  // Columns count from 1 and string positions from 0. A row can be shorter than the column asked
  // for, and substr throws when its start is past the end, so the start is held at the row's
  // length: column 25 of a row of 20 characters gives min(20, 24) = 20 and an empty text.
  std::string text = line.substr(std::min(line.size(), static_cast<std::size_t>(column - 1)),
                                 static_cast<std::size_t>(width));
  // For a text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The tests call these builders again for the expected record instead of keeping a copy, so they
// must give the same bytes at each call. The LORD name starts with a colour code, which the
// dialogs repeat as stored and the screen turns into a colour.
Player_Record Tess() {
  return Module_Player("Tess Tester", "`%Sir Testalot", 0);
}
Player_Record Bob() {
  return Module_Player("Bob Other", "Bob the Brave", 1);
}
Player_Record Vera() {
  return Module_Player("Vera Third", "Lady Vera", 2, 1);
}

TEST(Player_Editor, Toggles_A_Flag_Between_0_And_1_And_Leaves_Any_Other_Value) {
  Editor_Run run;
  Player_Record tess = Tess();
  tess.Bytes()[100] = 0;  // Fairy_Rescued
  // A 2 is neither of the two values the toggle swaps. The J key must leave it in the file, while
  // the screen below still shows it as Yes!, as it does for any value the test gives other than 0.
  tess.Bytes()[101] = 2;  // Conan_Paid, as some other program left it
  tess.Bytes()[102] = 1;  // Corridor_Used
  run.Put({tess});
  run.Run("IJK");
  const Player_Record after = run.Records().at(0);
  EXPECT_EQ(after.Bytes()[100], 1);
  EXPECT_EQ(after.Bytes()[101], 2);
  EXPECT_EQ(after.Bytes()[102], 0);
  // Row 13 also holds the Gold field on its left, so the first 33 characters are skipped and the
  // comparison starts at column 34.
  EXPECT_EQ(run.console.Row_Text(13).substr(33), "(I) Rescued by Fairy?  : Yes!");
  EXPECT_EQ(run.console.Row_Text(14),
            "  (J) Paid Conan yet? : Yes!     (K) Used Corridor yet? : Nope!");
  EXPECT_TRUE(run.shown.empty());
}

TEST(Player_Editor, Stores_Each_Number_In_Its_Field_Width) {
  Editor_Run run;
  run.Put({Tess()});
  // Three answers make four boxes: the note that 255 was stored is a message and takes no answer.
  // 4000 is within the dialog's range but above what one byte holds; wrapped, it would have become
  // 4000 - 15 * 256 = 160.
  run.Run("8H2", {Answer::Typed("4000"), Answer::Typed("2000000000"), Answer::Typed("Dame Tess")});
  const Player_Record after = run.Records().at(0);
  EXPECT_EQ(after.Forest_Fights_Today(), 255) << "held at the byte's largest value, not wrapped";
  // The largest amount the dialog takes is below 2,147,483,647, the limit of a signed 32-bit
  // number, so unlike the forest fights it is stored as typed.
  EXPECT_EQ(after.Gold_Today(), 2000000000);
  EXPECT_EQ(after.Lord_Name(), "Dame Tess");
  ASSERT_EQ(run.shown.size(), 4u);
  EXPECT_EQ(run.shown[0].title, " Forest Fights Change ");
  EXPECT_EQ(run.shown[0].text, "Enter Forest Fights (0-4,000)?");
  EXPECT_EQ(run.shown[1].title, " Forest Fights Change ");
  EXPECT_EQ(run.shown[1].text, "This field holds at most 255:|255 was stored in place of 4,000.");
  EXPECT_EQ(run.shown[2].title, " Gold Change ");
  EXPECT_EQ(run.shown[3].title, " Player Lord Name Change ");
  EXPECT_EQ(Text_At(run.console, 25, 8, 7), "255");
  EXPECT_EQ(Text_At(run.console, 19, 13, 14), "2,000,000,000");
  EXPECT_EQ(Text_At(run.console, 25, 5, 20), "Dame Tess");
}

TEST(Player_Editor, A_Cancelled_Or_Unchanged_Answer_Writes_Nothing) {
  Editor_Run run;
  Player_Record tess = Tess();
  tess.Gold_Today() = 500;
  run.Put({tess});
  // A node writes the player's gold while the sysop looks at the box; the sysop cancels.
  bool typed = false;
  run.while_typing = [&] {
    // exchange returns the old value, so the node writes during the first box only. The hook also
    // runs for the later two boxes, and a second write there would put 900 back and hide an editor
    // that had overwritten it.
    if (std::exchange(typed, true)) return;
    Player_Record node = tess;
    node.Gold_Today() = 900;
    run.Put({node});
  };
  // The first H is cancelled, the second H and the 1 are accepted with the text the box offered.
  // Had any of them written the record as it was first read, the file would be back at 500 instead
  // of the node's 900.
  run.Run("HH1", {Answer::Cancel(), Answer::Ok(), Answer::Ok()});
  EXPECT_EQ(run.Records().at(0).Gold_Today(), 900);
}

TEST(Player_Editor, Delete_Marks_The_Record_And_Keeps_Its_Player_Number) {
  Editor_Run run;
  Player_Record bob = Bob();
  // Gives the bytes to be cleared the values 73 to 107. None of them is 0, so a byte the deletion
  // skipped would show up in the comparison.
  for (std::size_t offset = 73; offset < Player_Record::Record_Size; ++offset)
    bob.Bytes()[offset] = static_cast<std::uint8_t>(offset);
  run.Put({Tess(), bob, Vera()});
  // The ] moves from record 1 to record 2, so the deletion has a neighbour on both sides, and a
  // write at a wrong offset would damage one of them.
  run.Run("]X", {Answer::Yes()});

  const std::vector<Player_Record> after = run.Records();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], Tess());
  EXPECT_EQ(after[2], Vera());
  // The expected record starts as Bob's, because the deletion changes only the length byte and the
  // characters of each new name. What the shorter names do not cover stays: "* DELETED *" has 11
  // characters and fills bytes 52 to 62, so the last two letters of "Bob the Brave" remain in
  // bytes 63 and 64, past the stored length.
  Player_Record expected = bob;
  expected.Bytes()[0] = 1;
  expected.Bytes()[1] = 'X';
  const std::string deleted = "* DELETED *";
  expected.Bytes()[51] = static_cast<std::uint8_t>(deleted.size());
  std::copy(deleted.begin(), deleted.end(), expected.Bytes().begin() + 52);
  for (std::size_t offset = 73; offset < Player_Record::Record_Size; ++offset)
    expected.Bytes()[offset] = 0;
  EXPECT_EQ(after[1], expected) << "only the names and bytes 73 to 107 change";
  EXPECT_EQ(after[1].Player_Num(), 1);
  EXPECT_EQ(after[1].Spouse_Num(), 0);

  ASSERT_EQ(run.shown.size(), 2u);
  EXPECT_EQ(run.shown[0].title, " Warning Will Robinson! Player Deletion! ");
  EXPECT_EQ(run.shown[0].text,
            "Are you sure you want to delete the player :|Bob the Brave known as Bob Other?");
  EXPECT_EQ(run.shown[1].title, " Record Deletion: ");
  EXPECT_EQ(run.shown[1].text,
            "Actual record deletion will be handled by the IGM the |next day, when it runs the "
            "New Day maintenance process. ");
  EXPECT_EQ(run.console.Row_Text(4), "  (1) Real Name       : X");
  EXPECT_EQ(Text_At(run.console, 25, 5, 20), "* DELETED *");

  // Answering No changes nothing.
  Editor_Run no;
  no.Put({Tess()});
  no.Run("X", {Answer::No()});
  EXPECT_EQ(no.Records().at(0), Tess());
}

TEST(Player_Editor, Search_Offers_Every_Match_In_File_Order) {
  const std::vector<Player_Record> records = {
      Module_Player("Dana Demo", "`%Sir Demo", 0),  // AN in the real name
      Module_Player("Bob Other", "Bob the Brave", 1),
      Module_Player("A`%nn`0 Smith", "Moira", 2),   // AN only once its codes are gone
      Module_Player("Moe Marsh", "Lady Anwen", 3),  // AN in the LORD name, in another case
      Module_Player("Gus Grim", "Grimwald", 4),
  };
  // Records 1, 3 and 4 match "an"; 2 and 5 do not. The offers show that the LORD name keeps its
  // codes in the question, while the real name of record 3 appears without them.
  const std::vector<std::string> offers = {
      "Are you looking for:|`%Sir Demo known as Dana Demo?",
      "Are you looking for:|Moira known as Ann Smith?",
      "Are you looking for:|Lady Anwen known as Moe Marsh?",
  };

  Editor_Run none;
  none.Put(records);
  none.Run("Y", {Answer::Typed("an"), Answer::No(), Answer::No(), Answer::No()});
  // One search box, three offers and the error box make five. The editor then stays on the record
  // it was showing, which is why the screen still says 1 of 5.
  ASSERT_EQ(none.shown.size(), 5u);
  EXPECT_EQ(none.shown[0].title, " Player Search ");
  EXPECT_EQ(none.shown[0].text, " Enter full or partial name: ");
  for (std::size_t i = 0; i < offers.size(); ++i) {
    EXPECT_EQ(none.shown[i + 1].title, "");
    EXPECT_EQ(none.shown[i + 1].text, offers[i]);
  }
  EXPECT_EQ(none.shown[4].title, " Search Error! ");
  EXPECT_EQ(none.shown[4].text, "No match found for an!");
  EXPECT_EQ(none.console.Row_Text(2), "                      MURKPLAY.DAT Record Number: 1 of 5");

  Editor_Run found;
  found.Put(records);
  found.Run("Y", {Answer::Typed("an"), Answer::No(), Answer::Yes()});
  EXPECT_EQ(found.shown.size(), 3u) << "the search ends at the first Yes";
  EXPECT_EQ(found.console.Row_Text(2), "                      MURKPLAY.DAT Record Number: 3 of 5");
  EXPECT_EQ(found.console.Row_Text(4), "  (1) Real Name       : Ann Smith");

  // An empty search matches nothing.
  Editor_Run empty;
  empty.Put(records);
  // Any name contains the empty string, so a plain substring test would offer all five records.
  // Two boxes, the search and the error, show that none was offered.
  empty.Run("Y", {Answer::Ok()});
  ASSERT_EQ(empty.shown.size(), 2u);
  EXPECT_EQ(empty.shown[1].text, "No match found for !");
}

TEST(Player_Editor, New_Day_Resets_The_Day_And_Marks_Numbers_For_The_Module_To_Correct) {
  // The spouse numbers sit on both sides of the accepted range: -1 and 160 stay, while -2 and 181
  // become 160. Since 160 itself is accepted, a second New Day would not change the number again.
  const struct {
    int spouse;
    int spouse_after;
    const char* advisory;  // for the spouse number, or nullptr
  } cases[] = {
      {-1, -1, nullptr},
      {-2, 160,
       " Resetting invalid Spouse Number field to 160. |The IGM will correct the field to its "
       "correct value when  |it checks the player's marital status during its IGM   "
       "|initialization processes. "},
      {181, 160,
       " Resetting over-range Spouse Number field to 160. |The IGM will correct the field to its "
       "correct value when  |it checks the player's marital status during its IGM   "
       "|initialization processes. "},
      {160, 160, nullptr},
      {7, 7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spouse);
    Editor_Run run;
    Player_Record tess = Tess();
    tess.Spouse_Num() = static_cast<std::int16_t>(c.spouse);
    tess.Player_Num() = 200;
    tess.Vault_Visits() = 1;
    tess.Wishes_Today() = 3;
    tess.Strength_Today() = -4;
    tess.Gold_Today() = 50;
    // These two flags are reset too but bring up no advisory, so they appear in the expected
    // record and not in the expected boxes.
    tess.set_Conan_Paid(true);
    tess.set_Asleep_In_Inn(true);
    run.Put({tess, Bob()});
    run.Run("*");

    std::vector<std::string> expected = {
        " Resetting invalid LORD Player # field to 160. |The IGM will correct the field to its "
        "correct value when |it runs its New Day Maintenance process. ",
        " Resetting the Vault Visits field to Zero.",
        " Resetting the Wishes field to Zero.",
    };
    // The boxes are compared in order, and the spouse advisory, when there is one, comes between
    // Wishes and Strength. The first case therefore expects five boxes and the second six.
    if (c.advisory) expected.emplace_back(c.advisory);
    expected.emplace_back(" Reset negative Strength Points field to Zero.");
    expected.emplace_back(" Resetting the Gold field to Zero.");
    std::vector<std::string> said;
    for (const auto& dialog : run.shown) {
      EXPECT_EQ(dialog.title, "Advisory:");
      said.push_back(dialog.text);
    }
    EXPECT_EQ(said, expected);

    // A fresh Tess with only the two numbers changed: the vault visits, wishes, strength, gold and
    // both flags set above must all be back at their starting values. Bob, the second record, must
    // not be touched by a New Day for the first.
    Player_Record after = Tess();
    after.Player_Num() = 160;
    after.Spouse_Num() = static_cast<std::int16_t>(c.spouse_after);
    EXPECT_EQ(run.Records(), (std::vector<Player_Record>{after, Bob()}));
    EXPECT_EQ(Text_At(run.console, 25, 9, 5), std::to_string(c.spouse_after));
  }
}

TEST(Player_Editor, A_Record_Moved_Between_Read_And_Write_Is_Found_Again_By_Name) {
  // Before the sysop's change: Ann, Tess (on screen, record 2) and Bob.
  Player_Record ann = Module_Player("Ann Early", "Ann", 5);
  Player_Record tess = Tess();
  tess.Visits_Today() = 2;
  // Three later states of the same player, told apart by the visit count and the LORD number. The
  // names are the same in all of them, so a search that compared whole records, or the number,
  // would lose her in some of the cases below.
  Player_Record tess_rebuilt = tess;
  tess_rebuilt.Visits_Today() = 0;
  Player_Record tess_visiting = tess;
  tess_visiting.Visits_Today() = 3;
  Player_Record tess_renumbered = tess_rebuilt;
  tess_renumbered.Player_Num() = 9;

  const struct {
    const char* what;
    std::vector<Player_Record> meanwhile;  // the file when the sysop answers
    std::vector<std::string> titles;
    int gold_at;  // the record that gets the gold, or -1
    const char* record_line;
  } cases[] = {
      {"a rebuild moved it",
       {tess_rebuilt, Bob()},
       {" Gold Change ", " Record Moved "},
       0,
       "MURKPLAY.DAT Record Number: 1 of 2"},
      {"a rebuild moved it and its LORD number changed",
       {Bob(), ann, tess_renumbered},
       {" Gold Change ", " Record Moved "},
       2,
       "MURKPLAY.DAT Record Number: 3 of 3"},
      {"a node counted a visit in it",
       {ann, tess_visiting, Bob()},
       {" Gold Change "},
       1,
       "MURKPLAY.DAT Record Number: 2 of 3"},
      {"a rebuild dropped it",
       {Bob(), ann},
       {" Gold Change ", " Record Gone "},
       -1,
       "MURKPLAY.DAT Record Number: 2 of 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor_Run run;
    run.Put({ann, tess, Bob()});
    // The file is swapped while the Gold box is open, after the editor has read Tess as record 2
    // and before it stores the 500. One input box opens in this session, so the swap happens once.
    run.while_typing = [&] { run.Put(c.meanwhile); };
    run.Run("]H", {Answer::Typed("500")});

    EXPECT_EQ(run.Titles(), c.titles);
    // What is expected starts from the node's file, not from the one the editor first read. In the
    // visit case the record must end with both the node's 3 visits and the sysop's 500 gold, so
    // the change has to be applied to the record as read again. With gold_at at -1 the file must
    // stay exactly as the node left it.
    std::vector<Player_Record> expected = c.meanwhile;
    if (c.gold_at >= 0) expected[static_cast<std::size_t>(c.gold_at)].Gold_Today() = 500;
    EXPECT_EQ(run.Records(), expected) << "no other record is written, nothing of the node's lost";
    // When the record is gone, the editor stays at position 2, which now holds Ann, and says 2 of
    // 2.
    EXPECT_NE(run.console.Row_Text(2).find(c.record_line), std::string::npos) << run.console.Text();
    if (run.shown.size() == 2 && run.shown[1].title == " Record Moved ") {
      // gold_at counts from 0 and the message from 1: index 0 in the first case reads "from number
      // 2 to number 1", index 2 in the second reads "to number 3".
      EXPECT_EQ(
          run.shown[1].text,
          "The record of|`%Sir Testalot known as Tess Tester|moved from number 2 to number " +
              std::to_string(c.gold_at + 1) +
              " (a node's daily rebuild|moves records); MURKEDIT found it again by its name.");
    }
    if (c.gold_at >= 0) {
      EXPECT_EQ(Text_At(run.console, 19, 13, 14), "500");
    }
  }
}

TEST(Player_Editor, The_Display_Only_Numbers_Change_Only_With_Debug) {
  const struct {
    char key;
    bool debug;
    std::vector<std::string> pause_rows;  // rows 19 to 24 at the last pause
    const char* title;                    // of the dialog, or nullptr
  } cases[] = {
      {'3',
       false,
       {"  (X) Delete Player record             (Y) Search By Name",
        "  (]) Advance One Record               ([) Back Up One Record",
        "  (*) New Day For this Player", "      Input key to change, or Q to quit and save.",
        "  The LORD Player Number field is display-only.  I don't see",
        "  a valid reason to allow it to be edited.  3-second delay."},
       nullptr},
      {'0',
       false,
       {"  (X) Delete Player record             (Y) Search By Name",
        "  (]) Advance One Record               ([) Back Up One Record",
        "  (*) New Day For this Player", "      Input key to change, or Q to quit and save.",
        "  The player's Spouse Number field is display-only.  MURKEDIT",
        "  has no easy way to verify a player's marriage information."},
       nullptr},
      {'3',
       true,
       {"  The LORD Player Number field is display-only.  I don't see",
        "  a valid reason to allow it to be edited.  3-second delay.", "",
        "  Usage of /DEBUG parameter was detected, so user is",
        "  allowed to modify the Player Number field.  Do so with",
        "  CAUTION because it is a VERY important database field."},
       " LORD Player Number Change "},
      {'0',
       true,
       {"  The player's Spouse Number field is display-only.  MURKEDIT",
        "  has no easy way to verify a player's marriage information.", "",
        "  Usage of /DEBUG parameter was detected, so user is",
        "  allowed to modify the Spouse Number field.  Do so with",
        "  CAUTION because it is a VERY important database field."},
       " Spouse's Player # Change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + (c.debug ? " with /DEBUG" : ""));
    Editor_Run run;
    run.Put({Vera()});
    std::vector<std::string> pause_rows;
    // The notice is on the screen only during the pause, because the editor draws over it
    // afterwards, so the rows are copied from inside the delay.
    run.console.On_Delay([&](int ms) {
      EXPECT_EQ(ms, 3000);
      // With debug there are two pauses, and clearing first leaves the rows of the last one. The
      // notice that stood on rows 23 and 24 at the first pause has by then moved up to 19 and 20.
      pause_rows.clear();
      for (int row = 19; row <= 24; ++row)
        pause_rows.push_back(run.console.Row_Text(row));
    });
    std::vector<Answer> answers;
    // Without debug no box may open, so no answer is given. The two numbers typed with debug, 170
    // and -2, lie within the ranges of their boxes and differ from what Vera starts with.
    if (c.debug) answers.push_back(Answer::Typed(c.key == '3' ? "170" : "-2"));
    run.Run(std::string(1, c.key), answers, c.debug);

    EXPECT_EQ(pause_rows, c.pause_rows);
    EXPECT_EQ(run.console.Delayed_Ms(), c.debug ? 6000 : 3000);
    Player_Record expected = Vera();
    if (c.title) {
      ASSERT_EQ(run.Titles(), std::vector<std::string>{c.title});
      if (c.key == '3')
        expected.Player_Num() = 170;
      else
        expected.Spouse_Num() = -2;
    } else {
      EXPECT_TRUE(run.shown.empty());
    }
    EXPECT_EQ(run.Records().at(0), expected);
    // The longer notice scrolls the screen by four rows and takes the heading off row 1, so
    // finding the heading there again shows a full redraw.
    EXPECT_EQ(run.console.Row_Text(1),
              "                **  Murkhollow Player Database Editor v1.10 **")
        << "the screen is drawn again";
  }
}

TEST(Player_Editor, Says_What_Is_Odd_About_The_File_And_Never_Writes_Past_Its_Whole_Records) {
  std::vector<Player_Record> many;
  // The names are all different, so the record on the screen can be told by its name. The LORD
  // numbers start again after 149, which leaves two records for each number.
  for (int i = 0; i < 300; ++i)
    many.push_back(
        Module_Player("Real " + std::to_string(i), "Lord " + std::to_string(i), i % 150));
  // A hexadecimal escape takes as many hex digits as follow it, so the C belongs to the escape.
  // The string is five bytes long: 0x5C, u, t, a blank and o. That is the count the note below
  // gives.
  const std::string partial = "\x05Cut o";
  const std::string partial_note =
      "  NOTE: MURKPLAY.DAT ends in part of a record (5 bytes); a visit moves it.";
  const std::string many_note =
      "  NOTE: The file holds 300 records; only the first 256 can be shown here.";

  // The [ key at record 1 goes round to the last record that can be shown: 2 of 2 in the third
  // case and 256, not 300, in the fourth. With both notes on the screen, the one about the count
  // is on row 23 and the one about the partial record on row 24.
  const struct {
    const char* what;
    std::vector<Player_Record> records;
    std::string tail;
    std::string keys;
    std::vector<std::string> rows;  // rows 2, 4, 23 and 24
  } cases[] = {
      {"no record",
       {},
       "",
       "][",
       {"                     MURKPLAY.DAT holds no player records.",
        "  There is no record to show or change: a record is made when a", "", ""}},
      {"only part of a record",
       {},
       partial,
       "",
       {"                     MURKPLAY.DAT holds no player records.",
        "  There is no record to show or change: a record is made when a", partial_note, ""}},
      {"two records and part of a third",
       {Tess(), Bob()},
       partial,
       "[H",
       {"                      MURKPLAY.DAT Record Number: 2 of 2",
        "  (1) Real Name       : Bob Other", partial_note, ""}},
      {"more records than the editor reaches",
       many,
       partial,
       "[",
       {"                    MURKPLAY.DAT Record Number: 256 of 256",
        "  (1) Real Name       : Real 255", many_note, partial_note}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor_Run run;
    run.Put(c.records, c.tail);
    std::vector<Answer> answers;
    if (c.keys.find('H') != std::string::npos) answers.push_back(Answer::Typed("77"));
    run.Run(c.keys, answers);
    const std::vector<std::string> rows = {run.console.Row_Text(2), run.console.Row_Text(4),
                                           run.console.Row_Text(23), run.console.Row_Text(24)};
    EXPECT_EQ(rows, c.rows);

    std::vector<Player_Record> expected = c.records;
    // Only the third case types an amount, and its [ has already moved to the last record, so the
    // gold belongs in back(). The cases without records give no answer and never get here.
    if (!answers.empty()) expected.back().Gold_Today() = 77;
    // Compares the raw file, tail included. Reading the records back could miss a partial record
    // that was dropped, filled up or overwritten.
    EXPECT_EQ(Read_File(run.database), Database_Bytes(expected) + c.tail);
  }
}

// A name is shown with its colour codes only: codes that clear the screen or a line, move the
// cursor or end a line, and control characters, would draw over the rest of the screen.
TEST(Player_Editor, Names_Show_Their_Colours_And_Nothing_That_Moves_Or_Clears) {
  Editor_Run run;
  Player_Record tess = Tess();
  // The cursor and line codes and the line end must vanish and leave "TessTester" on one row. In
  // the LORD name below only the escape character itself is dropped; the "[2J" after it is
  // ordinary text once that is gone, so it stays visible.
  tess.set_Real_Name("~W~Y01`%Tess\r\n~X70Tester~Z");
  tess.set_Lord_Name("~C0ESir\x1b[2J~Y02T");
  run.Put({tess});
  run.Run("");
  EXPECT_EQ(run.console.Row_Text(1),
            "                **  Murkhollow Player Database Editor v1.10 **");
  EXPECT_EQ(run.console.Row_Text(2), "                      MURKPLAY.DAT Record Number: 1 of 1");
  EXPECT_EQ(run.console.Row_Text(3), "");
  EXPECT_EQ(run.console.Row_Text(4), "  (1) Real Name       : TessTester");
  EXPECT_EQ(run.console.Row_Text(5),
            "  (2) LORD Name       : Sir[2JT" + std::string(16, ' ') + "(3) Player #: 0");
  // The 0E of the name's ~C0E is 14 in decimal. The name starts at column 25, so this is the
  // colour of its first letter.
  EXPECT_EQ(run.console.At(25, 5).colour.foreground, 14) << "the name's own colour code";
  EXPECT_EQ(run.console.At(25, 4).colour.foreground, 15) << "the name's own colour code";
  // Nothing was changed by looking.
  EXPECT_EQ(run.Records().at(0), tess);
}

// Every field's dialog as the sysop meets it: its prompt and title, and its limits at and past
// each end. A number is stored into the field's own width (and held at what the width takes); a
// name takes as many characters as the field holds.
TEST(Player_Editor, Each_Field_Dialog_Takes_Its_Range_And_Stores_Into_Its_Field) {
  const struct {
    char key;
    const char* prompt;
    const char* title;
    std::int64_t minimum;  // a name's: 0 characters
    std::int64_t maximum;  // a name's: its length
    std::int64_t stored_at_maximum;
  } dialogs[] = {
      {'1', "Enter REAL name for player", " Player Real Name Change ", 0, 50, 50},
      {'2', "Enter LORD Name for player", " Player Lord Name Change ", 0, 20, 20},
      {'3', "Enter player's LORD Player # (0-180)?", " LORD Player Number Change ", 0, 180, 180},
      {'4', "Enter # of Visits Today (0-10)?", " Visits Today Change ", 0, 10, 10},
      {'5', "Enter # of Vault Visits Today (0-2)?", " Visits Change ", 0, 2, 2},
      {'6', "Enter Lays (0-10)?", " Lays Today Change ", 0, 10, 10},
      {'7', "Enter Adoptions Today (0-40)?", " Adoptions Today Change ", 0, 40, 40},
      {'8', "Enter Forest Fights (0-4,000)?", " Forest Fights Change ", 0, 4000, 255},
      {'9', "Enter Player Fights (0-25)?", " Player Fights Change ", 0, 25, 25},
      {'0', "Enter Spouse's Player # (-2 to 180)?", " Spouse's Player # Change", -2, 180, 180},
      {'A', "Enter # of Wishes Made Today (0-20)?", " Wishes Made Change ", 0, 20, 20},
      {'B', "Enter Max Hit-Points (0-32,000)?", " Max Hit-Points Change ", 0, 32000, 32000},
      {'C', "Enter Strength Points (0-32,000)?", " Strength Points Change ", 0, 32000, 32000},
      {'D', "Enter Defense Points (0-32,000)?", " Defense Points Change ", 0, 32000, 32000},
      {'E', "Enter Charm Points (0-32,000)?", " Charm Points Change ", 0, 32000, 32000},
      {'F', "Enter Gems (0-32,000)?", " Gems Change ", 0, 32000, 32000},
      {'G', "Enter Wisdom Points (0-2 Billion)?", " Wisdom Points Change", 0, 2000000000,
       2000000000},
      {'H', "Enter Gold (0-2 Billion)?", " Gold Change ", 0, 2000000000, 2000000000},
  };
  std::size_t with_dialogs = 0;
  // Flags are toggled without a box. The other fields must be as many as the rows above, so adding
  // a field with a dialog to the editor fails here until it gets a row.
  for (const Editor_Field& field : Editor_Fields())
    if (field.style != Value_Style::Flag) ++with_dialogs;
  EXPECT_EQ(with_dialogs, std::size(dialogs)) << "a field with a dialog that no row here checks";

  for (const auto& d : dialogs) {
    const Editor_Field& field = *Editor_Field_For(d.key);
    const bool text = field.style == Value_Style::Text;
    const bool debug = field.debug_only;
    // For a name the table's numbers are lengths, so the answer is that many letters n, and stored
    // gives back the length. For the other fields both work on the number itself, which lets one
    // loop check both kinds.
    auto answer = [&](std::int64_t value) {
      return Answer::Typed(text ? std::string(static_cast<std::size_t>(value), 'n')
                                : std::to_string(value));
    };
    auto stored = [&](const Player_Record& record) {
      return text ? static_cast<std::int64_t>(Text_Of(record, *field.field).size())
                  : Number_Of(record, *field.field);
    };
    Player_Record before = Tess();
    // Numbers start at 1 because an unchanged answer writes nothing. An expected 0 can then come
    // only from a write, and no limit in the table is 1.
    if (!text) Store_Number(before, *field.field, 1);

    for (const auto& [typed, expected] :
         {std::pair{d.minimum, d.minimum}, std::pair{d.maximum, d.stored_at_maximum}}) {
      SCOPED_TRACE(std::string(1, d.key) + " typed " + std::to_string(typed));
      Editor_Run run;
      run.Put({before});
      run.Run(std::string(1, d.key), {answer(typed)}, debug);
      ASSERT_FALSE(run.shown.empty());
      // Only the first box is checked: 4000 forest fights bring up a second one, the note about
      // the 255 that was stored.
      EXPECT_EQ(run.shown[0].title, d.title);
      EXPECT_EQ(run.shown[0].text, d.prompt);
      EXPECT_EQ(stored(run.Records().at(0)), expected);
    }
    // Past either end: a number outside the range is refused; a name longer than the field is
    // not taken beyond its length.
    if (text) {
      // One letter too many is cut, not refused: 51 letters store 50 in the real name, and 21
      // store 20 in the LORD name. Names therefore go through Run and skip the refusal loop below.
      Editor_Run run;
      run.Put({before});
      run.Run(std::string(1, d.key), {answer(d.maximum + 1)});
      EXPECT_EQ(stored(run.Records().at(0)), d.maximum);
      continue;
    }
    // The range of the box decides here, not the width of the field: 4000 forest fights are taken
    // and held at 255, while 4001 is refused and leaves the record as it was. For the spouse
    // number the two refused values are -3 and 181.
    for (const std::int64_t past : {d.minimum - 1, d.maximum + 1}) {
      SCOPED_TRACE(std::string(1, d.key) + " typed " + std::to_string(past));
      Editor_Run run;
      run.Put({before});
      EXPECT_TRUE(run.Refused(std::string(1, d.key), {answer(past)}, debug));
      EXPECT_EQ(run.Records().at(0), before);
    }
  }
}

// A node changes the record between the sysop's keys: each command works on the record as the
// file holds it then, and the screen shows what the file holds after it.
TEST(Player_Editor, Works_On_The_Record_As_The_File_Holds_It_And_Shows_That) {
  Editor_Run run;
  const Player_Record tess = Tess();
  run.Put({tess});
  int waits = 0;
  // The hook runs when the editor waits for a key, so wait n comes just before key n is handled.
  // It starts from the record in the file, so what the editor has just written is kept and only
  // the fields named below change.
  run.console.On_Wait([&] {
    Player_Record node = run.Records().at(0);
    switch (++waits) {
      case 2:  // after the first *, which found nothing to reset: the player wishes
        node.Wishes_Today() = 1;
        node.Exp_Today() = 4000;
        break;
      case 3:  // after the second *: the player wishes again
        // The screen still shows the 0 left by the second *, but the file now holds 1. The sysop's
        // 0 would look unchanged against the screen; only a comparison with the file gets it
        // stored.
        node.Wishes_Today() = 1;
        break;
      case 4:  // after A: the player's experience of the day grows
        node.Exp_Today() = 4000;
        break;
      default:
        // The first wait and the one for Q leave the file alone, so they return before the Put
        // below.
        return;
    }
    run.Put({node});
  });
  // The 3 is there for its redraw: without debug it opens no box and changes nothing, but the
  // screen is drawn again after its pause and picks up the experience written at the fourth wait.
  run.Run("**A3", {Answer::Typed("0")});

  ASSERT_EQ(run.Titles(),
            (std::vector<std::string>{"Advisory:", "Advisory:", " Wishes Made Change "}));
  EXPECT_EQ(run.shown[0].text, " Resetting the Wishes field to Zero.");
  EXPECT_EQ(run.shown[1].text, " Resetting the Wisdom Points field to Zero.");
  const Player_Record after = run.Records().at(0);
  EXPECT_EQ(after.Wishes_Today(), 0) << "the 0 typed over the file's 1 is stored";
  EXPECT_EQ(after.Exp_Today(), 4000);
  EXPECT_EQ(Text_At(run.console, 54, 9, 4), "0");
  EXPECT_EQ(Text_At(run.console, 54, 12, 14), "4,000") << "the screen drawn again shows the file";
}

}  // namespace
}  // namespace murk::test
