/*
 * Runs the editor's key loop: each turn reads one key and either steps to another record, changes
 * the one shown or leaves. index_, size_ and shown_ together describe that record; reload and
 * follow set them from one result of the database layer. Changes go through write, which hands a
 * function to Edit_Record and gives the outcome to follow, so a moved or vanished record is dealt
 * with in one place. The editing methods dereference shown_ and therefore need a record on the
 * screen, which Run ensures by offering fewer keys when there is none.
 */
#include "editor/player_editor.hpp"

#include <utility>
#include <vector>

#include "console/console_screen.hpp"
#include "console/dialog_boxes.hpp"
#include "core/session.hpp"
#include "editor/editor_config.hpp"
#include "editor/record_edits.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// A key listed here without its own case in Run is taken as a field key and its Editor_Field_For
// result is dereferenced, so a new key needs either a case or a field entry.
constexpr const char* All_Keys = "1234567890ABCDEFGHIJKLMNOPQXY][*";
// These commands work without a record: none of them dereferences shown_ before a reload has had
// the chance to fill it.
constexpr const char* Empty_Database_Keys = "Q][";

}  // namespace

Player_Editor::Player_Editor(Terminal& terminal, Dialogs& dialogs, Editor_Options options)
    : terminal_(terminal), dialogs_(dialogs), options_(std::move(options)) {}

void Player_Editor::Run() {
  load(0);
  for (;;) {
    // The key set is chosen anew each turn, because any command that finds the record gone can
    // leave shown_ empty.
    const char key = Door_Get_Choice(terminal_, shown_ ? All_Keys : Empty_Database_Keys);
    switch (key) {
      case 'Q':
        // Nothing is left to save: every change was written when it was made.
        credits();
        return;
      case ']':
        reload(index_, 1);
        draw();
        break;
      case '[':
        reload(index_, -1);
        draw();
        break;
      case 'X':
        delete_record();
        break;
      case 'Y':
        search();
        break;
      case '*':
        new_day();
        break;
      default:
        edit_field(*Editor_Field_For(key));
        break;
    }
  }
}

// index_ comes from the result and not from index plus step, since Load_Record reports the place
// it actually read. Callers that need the screen to follow must draw afterwards.
void Player_Editor::reload(int index, int step) {
  Loaded_Record loaded = Load_Record(options_.locks, options_.database, index, step);
  size_ = loaded.size;
  index_ = loaded.index;
  shown_ = loaded.record;
}

void Player_Editor::load(int index) {
  reload(index);
  draw();
}

void Player_Editor::draw() {
  // refresh can find the record gone and reload, which may leave shown_ empty, so it is tested a
  // second time below instead of using an else.
  if (shown_) refresh();
  if (shown_)
    Draw_Record_Screen(terminal_, *shown_, index_, size_);
  else
    Draw_Empty_Screen(terminal_, size_);
}

// An empty change makes Edit_Record a plain lookup; follow then takes in the result just as it
// does after a write.
bool Player_Editor::refresh() {
  return follow(Edit_Record(options_.locks, options_.database, index_, *shown_, nullptr), false);
}

void Player_Editor::edit_field(const Editor_Field& field) {
  if (field.style == Value_Style::Flag) {
    const auto flag = static_cast<std::uint8_t>(Number_Of(*shown_, *field.field));
    const std::uint8_t toggled = Toggled(flag);
    // Toggled returns a byte other than 0 or 1 unchanged, so a flag holding 7 ends here without a
    // write.
    if (toggled == flag) return;
    // The lambda stores the value worked out from the screen and does not flip the file's byte. If
    // the screen shows 0 and a node has since written 1, the file keeps 1 instead of going back to
    // 0.
    write([&](Player_Record& record) { Store_Number(record, *field.field, toggled); }, &field);
    return;
  }
  if (field.debug_only) {
    display_only(field);
    return;
  }
  // The box offers the value as the file holds it now, and the screen behind it shows the same.
  const Player_Record on_screen = *shown_;
  // After a failed refresh shown_ is a different record or none, so the edit is dropped; going on
  // would put the question to another player's record.
  if (!refresh()) {
    draw();
    return;
  }
  if (*shown_ != on_screen) draw();
  if (std::optional<Change> change = ask(field)) write(*change, &field);
}

// Tries the answer on a copy of shown_ to learn whether it changes anything, and returns a
// function that makes the same change to whatever record the file holds when write runs.
std::optional<Player_Editor::Change> Player_Editor::ask(const Editor_Field& field) {
  const Field_Info& info = *field.field;
  Player_Record changed = *shown_;
  Change change;
  if (field.style == Value_Style::Text) {
    const std::string text = dialogs_.Dialog_Input_Text(
        Dialog_Prompt(field), field.title, Text_Of(changed, info), Text_Length(field), false);
    Store_Text(changed, info, text);
    // The text is captured by value because it must outlive this call; info refers to the field
    // table's entry, not to a local.
    change = [&info, text](Player_Record& record) { Store_Text(record, info, text); };
  } else {
    const std::int32_t entered = dialogs_.Dialog_Input_Number(
        Dialog_Prompt(field), field.title, static_cast<std::int32_t>(Number_Of(changed, info)),
        field.minimum, field.maximum);
    const std::int64_t stored = Store_Number(changed, info, entered);
    // The dialog's range can be wider than the field. With a signed two-byte field, an entry of
    // 40,000 comes back as 32,767, which is less than entered, so the box says "at most". The
    // change then carries the stored value, not the entered one.
    if (stored != entered)
      dialogs_.Dialog_Message(
          field.title,
          std::string("This field holds at ") + (stored < entered ? "most " : "least ") +
              Format_Commas(static_cast<std::int32_t>(stored)) + ":|" + std::to_string(stored) +
              " was stored in place of " + Format_Commas(entered) + ".");
    change = [&info, stored](Player_Record& record) { Store_Number(record, info, stored); };
  }
  // An answer that changes nothing (a cancelled box among them) writes nothing, so it cannot undo
  // what a node wrote into the field meanwhile.
  if (changed == *shown_) return std::nullopt;
  return change;
}

void Player_Editor::display_only(const Editor_Field& field) {
  // Any key other than '3' gets the Spouse Number wording, so another debug_only field would need
  // its own text here.
  const bool player_num = field.key == '3';
  // The two lines end on the bottom row, which is row 24: a terminal of 80 x 24 has no row 25.
  Door_Goto(terminal_, 1, Console_Screen::Rows - 1);
  if (player_num) {
    Door_Print_Line(terminal_, "  `0The LORD Player Number field is display-only.  I don't see ");
    Door_Print(terminal_, "  `0a valid reason to allow it to be edited.  3-second delay. ");
  } else {
    Door_Print_Line(terminal_,
                    "  `0The player's Spouse Number field is display-only.  `!MURKEDIT ");
    Door_Print(terminal_, "  `0has no easy way to verify a player's marriage information. ");
  }
  terminal_.Door_Delay(3000);
  if (options_.debug) {
    // The second line ends only now: a line end on the bottom row scrolls the screen.
    Door_Print_Line(terminal_);
    Door_Print_Line(terminal_, " ");
    Door_Print_Line(terminal_, "  `0Usage of `!/DEBUG `0parameter was detected, so user is ");
    Door_Print_Line(terminal_, player_num
                                   ? "  `0allowed to modify the Player Number field.  Do so with "
                                   : "  `0allowed to modify the Spouse Number field.  Do so with ");
    Door_Print(terminal_, "  `@CAUTION `0because it is a `@VERY `0important database field.");
    terminal_.Door_Delay(3000);
    if (refresh()) {
      // No repaint field is passed, because the notes above have overwritten part of the screen
      // and the draw below restores all of it.
      if (std::optional<Change> change = ask(field)) write(*change);
    }
  }
  draw();
}

void Player_Editor::delete_record() {
  // The question names the record as the file holds it now.
  if (!refresh()) {
    draw();
    return;
  }
  if (dialogs_.Dialog_Yes_No(
          " Warning Will Robinson! Player Deletion! ",
          "Are you sure you want to delete the player :|" + Known_As(*shown_) + "?") != Choice_Yes)
    return;
  // False means the record was gone and follow has already said so, so the deletion message is
  // left out.
  if (write(Mark_Deleted))
    dialogs_.Dialog_Message(" Record Deletion: ",
                            "Actual record deletion will be handled by the IGM the |next day, "
                            "when it runs the New Day maintenance process. ");
  draw();
}

void Player_Editor::search() {
  if (!File_Exists(options_.database)) return;
  const std::string answer =
      dialogs_.Dialog_Input_Text(" Enter full or partial name: ", " Player Search ", "", 50, false);
  // Search_Matches expects upper case; the answer itself is kept as typed for the closing message.
  const std::string wanted = Upper_Copy(answer);
  for (int at = 0; !wanted.empty(); ++at) {
    const Loaded_Record loaded = Load_Record(options_.locks, options_.database, at);
    // An index other than the one asked for means there is no record at that place, so the scan
    // has passed the end.
    if (!loaded.record || loaded.index != at) break;
    if (!Search_Matches(*loaded.record, wanted)) continue;
    if (dialogs_.Dialog_Yes_No("", "Are you looking for:|" + Known_As(*loaded.record) + "?") !=
        Choice_Yes)
      continue;
    // Drawn as the file holds it now: the sysop may have taken a while to answer.
    index_ = at;
    // size_ is not set here; the refresh inside draw brings it up to date through follow.
    shown_ = loaded.record;
    draw();
    return;
  }
  dialogs_.Dialog_Message(" Search Error! ", "No match found for " + answer + "!");
}

void Player_Editor::new_day() {
  Door_Goto(terminal_, 5, 24);
  Door_Print(terminal_, "  `0Running \"Do New Day for Player\" process. ");
  // Reset as the file holds the record at that moment, so what a node wrote since the screen was
  // drawn is reset too; the advisories tell what this reset changed.
  std::vector<std::string> advisories;
  // write runs the change twice, first on a copy and then on the file's record, so the list is
  // assigned and not appended to, which would show each advisory twice.
  write([&advisories](Player_Record& record) { advisories = New_Day_For_Player(record); });
  for (const std::string& advisory : advisories)
    dialogs_.Dialog_Message("Advisory:", advisory);
  draw();
}

void Player_Editor::credits() {
  dialogs_.Dialog_Message(
      " Murkhollow Player Database Editor Credits: ",
      std::string("MURKEDIT.EXE ") + Editor_Version + "|By " + Author_Name + ", for Murkhollow" +
          Version_Text + "||" +
          Broken_Message_Line("** Database Path: " + Resolve_Path(options_.database)));
}

// The change is applied to a copy first, to learn what the record should look like if nobody else
// touched it. A change must therefore give the same result when run twice.
bool Player_Editor::write(const Change& change, const Editor_Field* repaint) {
  Player_Record expected = *shown_;
  change(expected);
  // Kept before the call to follow, which overwrites size_ and shown_.
  const Database_Size size_before = size_;
  const Edit_Result result =
      Edit_Record(options_.locks, options_.database, index_, *shown_, change);
  const bool written = follow(result, true);
  if (repaint == nullptr) return written;
  // One repainted value is enough only if nothing else on the screen differs. If a node altered
  // the gold while the sysop changed another field, the records differ and the whole screen is
  // drawn.
  const bool as_expected = result.where == Edit_Result::Where::At_Index &&
                           result.record == expected && result.size == size_before;
  if (as_expected)
    Repaint_Value(terminal_, *repaint, *shown_);
  else
    draw();
  return written;
}

bool Player_Editor::follow(const Edit_Result& result, bool writing) {
  // Built first, while shown_ still holds the record that was looked for; the reload below
  // replaces it.
  const std::string whose = "The record of|" + Known_As(*shown_) + "|";
  switch (result.where) {
    case Edit_Result::Where::At_Index:
      break;
    case Edit_Result::Where::Moved:
      // Indexes count from 0 and the message from 1, so a move from index 4 to 2 reads "number 5
      // to number 3".
      dialogs_.Dialog_Message(" Record Moved ",
                              whose + "moved from number " + std::to_string(index_ + 1) +
                                  " to number " + std::to_string(result.index + 1) +
                                  " (a node's daily rebuild|moves records); MURKEDIT found it "
                                  "again by its name.");
      break;
    case Edit_Result::Where::Gone:
      dialogs_.Dialog_Message(
          " Record Gone ", whose + "is no longer in MURKPLAY.DAT (a node's daily rebuild|drops " +
                               (writing ? "records); nothing was written." : "records)."));
      // Takes whatever record Load_Record finds for the old index, perhaps none, and returns
      // before the assignments below can overwrite it.
      reload(index_);
      return false;
  }
  size_ = result.size;
  index_ = result.index;
  // The stored record becomes the one the next Edit_Record looks for, so after a deletion mark it
  // is sought under its new name.
  shown_ = result.record;
  return true;
}

}  // namespace murk
