/*
 * Draws the editor's screens from one table that ties each key to a label, a position, a record
 * field, a display style and the texts and limits of its dialog. Draw_Record_Screen walks the
 * table to paint a whole record, while Repaint_Value replaces a single value after a change; both
 * take the text from Value_Text, so they show it alike. The lookup functions give other code the
 * same table entries, from which prompts and input limits are made. Nothing here changes a record
 * or keeps state between calls.
 */
#include "editor/editor_screen.hpp"

#include <array>
#include <vector>

#include "editor/editor_config.hpp"
#include "editor/record_edits.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using enum Value_Style;

// clang-format off
constexpr std::array<Editor_Field, 26> Fields = {{
  {'1', "`#(`%1`#) `!Real Name       `%: ", 3, 4, Record_Field("Real_Name"), "`!", Text, 50,
   "Enter REAL name for player", " Player Real Name Change ", 0, 0, false},
  {'2', "`#(`%2`#) `!LORD Name       `%: ", 3, 5, Record_Field("Lord_Name"), "`$", Text, 20,
   "Enter LORD Name for player", " Player Lord Name Change ", 0, 0, false},
  {'3', "`#(`%3`#) `!Player #`%: ", 48, 5, Record_Field("Player_Num"), "`@", Number, 3,
   "Enter player's LORD Player #", " LORD Player Number Change ", 0, 180, true},
  {'4', "`#(`%4`#) `!Visits Today    `%: ", 3, 6, Record_Field("Visits_Today"), "`@",
   Number_Or_None, 6,
   "Enter # of Visits Today", " Visits Today Change ", 0, 10, false},
  {'5', "`#(`%5`#) `!Vault Visits  `%: ", 34, 6, Record_Field("Vault_Visits"), "`$",
   Number_Or_None, 5,
   "Enter # of Vault Visits Today", " Visits Change ", 0, 2, false},
  {'6', "`#(`%6`#) `!Lay Points      `%: ", 3, 7, Record_Field("Lays_Today"), "`$", Number, 4,
   "Enter Lays", " Lays Today Change ", 0, 10, false},
  {'7', "`#(`%7`#) `!Kids Adopted  `%: ", 34, 7, Record_Field("Kids_Today"), "`$", Number, 4,
   "Enter Adoptions Today", " Adoptions Today Change ", 0, 40, false},
  {'8', "`#(`%8`#) `!Forest Fights   `%: ", 3, 8, Record_Field("Forest_Fights_Today"), "`$",
   Number, 7,
   "Enter Forest Fights", " Forest Fights Change ", 0, 4000, false},
  {'9', "`#(`%9`#) `!Player Fights `%: ", 34, 8, Record_Field("Player_Fights_Today"), "`$",
   Number, 4,
   "Enter Player Fights", " Player Fights Change ", 0, 25, false},
  {'0', "`#(`%0`#) `!Spouse Number   `%: ", 3, 9, Record_Field("Spouse_Num"), "`@", Number, 5,
   "Enter Spouse's Player #", " Spouse's Player # Change", -2, 180, true},
  {'A', "`#(`%A`#) `!# Wishes Made `%: ", 34, 9, Record_Field("Wishes_Today"), "`$", Commas, 4,
   "Enter # of Wishes Made Today", " Wishes Made Change ", 0, 20, false},
  {'B', "`#(`%B`#) `!Max Hit-Points  `%: ", 3, 10, Record_Field("Max_Hp_Today"), "`$", Commas, 7,
   "Enter Max Hit-Points", " Max Hit-Points Change ", 0, 32000, false},
  {'C', "`#(`%C`#) `!Strength Pts. `%: ", 34, 10, Record_Field("Strength_Today"), "`$", Commas, 7,
   "Enter Strength Points", " Strength Points Change ", 0, 32000, false},
  {'D', "`#(`%D`#) `!Defense Points  `%: ", 3, 11, Record_Field("Defense_Today"), "`$", Commas, 7,
   "Enter Defense Points", " Defense Points Change ", 0, 32000, false},
  {'E', "`#(`%E`#) `!Charm Points  `%: ", 34, 11, Record_Field("Charm_Today"), "`$", Commas, 7,
   "Enter Charm Points", " Charm Points Change ", 0, 32000, false},
  {'F', "`#(`%F`#) `!Gems      `%: ", 3, 12, Record_Field("Gems_Today"), "`0", Commas, 7,
   "Enter Gems", " Gems Change ", 0, 32000, false},
  {'G', "`#(`%G`#) `!Wisdom Points `%: ", 34, 12, Record_Field("Exp_Today"), "`0", Commas, 14,
   "Enter Wisdom Points", " Wisdom Points Change", 0, Max_Gold, false},
  {'H', "`#(`%H`#) `!Gold Coins`%: ", 3, 13, Record_Field("Gold_Today"), "`0", Commas, 14,
   "Enter Gold", " Gold Change ", 0, Max_Gold, false},
  {'I', "`#(`%I`#) `!Rescued by Fairy?  `%: ", 34, 13, Record_Field("Fairy_Rescued"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'J', "`#(`%J`#) `!Paid Conan yet? `%: ", 3, 14, Record_Field("Conan_Paid"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'K', "`#(`%K`#) `!Used Corridor yet? `%: ", 34, 14, Record_Field("Corridor_Used"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'L', "`#(`%L`#) `!Used Hallway Knock?`%: ", 3, 15, Record_Field("Hall_Used"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'M', "`#(`%M`#) `!Used Garden today? `%: ", 34, 15, Record_Field("Garden_Used"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'N', "`#(`%N`#) `!Robbed Vault Today?`%: ", 3, 16, Record_Field("Vault_Robbed"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'O', "`#(`%O`#) `!Healed by Conan?   `%: ", 34, 16, Record_Field("Conan_Healed"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
  {'P', "`#(`%P`#) `!Asleep in Lair Inn?`%: ", 3, 17, Record_Field("Asleep_In_Inn"), "", Flag, 5,
   nullptr, nullptr, 0, 0, false},
}};
// clang-format on

void print_at(Terminal& terminal, int column, int row, const std::string& text) {
  Door_Goto(terminal, column, row);
  Door_Print(terminal, text);
}

void draw_title(Terminal& terminal) {
  Door_Clear_Screen(terminal);
  Door_Goto(terminal, 1, 1);
  Door_Print_Centred(terminal, std::string("`%** `@ Murkhollow `0Player Database Editor `$") +
                                   Editor_Version + " `%**");
}

// What the sysop should know about the file beyond its records, from row 23 down.
void draw_notes(Terminal& terminal, const Database_Size& size) {
  // The notes are gathered first so that a single one stands on row 23, whichever it is. With
  // both, the count of records takes row 23 and the partial record row 24.
  std::vector<std::string> lines;
  if (size.records > size.Reachable())
    lines.push_back("  `@NOTE: `!The file holds `$" + std::to_string(size.records) +
                    " `!records; only the first `$" + std::to_string(size.Reachable()) +
                    " `!can be shown here.");
  // One line each: rows 23 and 24 are all a terminal of 80 x 24 has below the commands.
  if (size.extra_bytes > 0)
    lines.push_back("  `@NOTE: `0MURKPLAY.DAT `!ends in part of a record (`$" +
                    std::to_string(size.extra_bytes) + " `!bytes); a visit moves it.");
  int row = 23;
  for (const std::string& line : lines)
    print_at(terminal, 1, row++, line);
}

}  // namespace

// Makes the range shown in a prompt: 0 and 32000 give "0-32,000". A negative minimum is joined
// with "to", since -2 and 180 would otherwise read "-2-180"; that form has no commas.
std::string Range_Text(std::int32_t minimum, std::int32_t maximum) {
  constexpr std::int32_t Billion = 1000000000;
  if (minimum < 0) return std::to_string(minimum) + " to " + std::to_string(maximum);
  // Only an exact multiple is shortened: 2000000000 becomes "2 Billion", but 1500000000 is written
  // out with commas, so the stated limit is never rounded.
  const std::string top = maximum >= Billion && maximum % Billion == 0
                              ? std::to_string(maximum / Billion) + " Billion"
                              : Format_Commas(maximum);
  return std::to_string(minimum) + "-" + top;
}

// Key 4 gives "Enter # of Visits Today (0-10)?". A text field has no range, so its prompt is used
// as it is. Flag fields have a null prompt and must not be passed here, as a std::string cannot be
// made from null.
std::string Dialog_Prompt(const Editor_Field& field) {
  if (field.style == Text) return field.prompt;
  return std::string(field.prompt) + " (" + Range_Text(field.minimum, field.maximum) + ")?";
}

// One less than the bytes the field takes up in the record: a field of 21 bytes allows 20
// characters.
int Text_Length(const Editor_Field& field) {
  return static_cast<int>(field.field->size) - 1;
}

// The table is a constant that lasts as long as the program, so the span and the pointers from
// Editor_Field_For may be kept.
std::span<const Editor_Field> Editor_Fields() {
  return Fields;
}

// The match is exact and the letters in the table are upper case, so a caller has to fold the key
// first: 'A' finds a field, 'a' gives null. The command keys X, Y, Q, *, [ and ] are not in the
// table and give null too.
const Editor_Field* Editor_Field_For(char key) {
  for (const Editor_Field& field : Fields)
    if (field.key == key) return &field;
  return nullptr;
}

// Colour codes take up no column, so they are stripped before counting. The label of key 3 shows
// as "(3) Player #: ", 14 characters from column 48, which puts its value at column 62.
int Value_Column(const Editor_Field& field) {
  return field.column + static_cast<int>(Strip_Codes(field.label).size());
}

std::string Value_Text(const Editor_Field& field, const Player_Record& record) {
  // A name is shown as the module shows other callers' text: its colours, nothing that clears,
  // moves or ends a line.
  if (field.style == Text) return field.colour + Shared_Text(Text_Of(record, *field.field));
  const std::int64_t value = Number_Of(record, *field.field);
  // Styles that need no special text leave the switch and end in the plain number below it.
  // Number_Or_None does so for any value but zero: 0 shows as "None.", 3 as "3".
  switch (field.style) {
    case Flag:
      // Any value but zero counts as yes. The space after "Yes!" makes both answers five columns
      // wide, the repaint width of the flag fields.
      return value != 0 ? "`$Yes! " : "`#Nope!";
    case Number_Or_None:
      if (value == 0) return "`0None.";
      break;
    case Commas:
      return field.colour + Format_Commas(static_cast<std::int32_t>(value));
    default:
      break;
  }
  return field.colour + std::to_string(value);
}

void Draw_Record_Screen(Terminal& terminal, const Player_Record& record, int index,
                        const Database_Size& size) {
  // Comes first because it clears the screen; everything below is painted on top of it.
  draw_title(terminal);
  // `index` counts from 0 and the screen from 1, so index 0 of 12 records reads "1 of 12". The
  // total is the reachable count, not the file's; draw_notes tells the sysop when the file holds
  // more.
  Door_Print_Centred(terminal, "`%MURKPLAY.DAT Record Number: `$" + std::to_string(index + 1) +
                                   " `%of `@" + std::to_string(size.Reachable()));
  // Each entry carries its own column and row, so the order of the table has no effect on the
  // layout. A new entry needs a free place and a key that no field or command uses.
  for (const Editor_Field& field : Fields)
    print_at(terminal, field.column, field.row, field.label + Value_Text(field, record));
  print_at(terminal, 3, 19, "`2(`0X`2) `%Delete Player record");
  print_at(terminal, 40, 19, "`2(`0Y`2) `%Search By Name");
  print_at(terminal, 3, 20, "`2(`0]`2) `%Advance One Record");
  print_at(terminal, 40, 20, "`2(`0[`2) `%Back Up One Record");
  print_at(terminal, 3, 21, "`2(`0*`2) `%New Day For this Player");
  print_at(terminal, 3, 22, "`$    Input key to change, or `%Q `$to quit and save.");
  draw_notes(terminal, size);
}

// Stands in for the record screen when the file has no whole record. The notes are still drawn,
// because such a file can hold part of a record, and that note then explains why it is not empty.
void Draw_Empty_Screen(Terminal& terminal, const Database_Size& size) {
  draw_title(terminal);
  Door_Print_Centred(terminal, "`%MURKPLAY.DAT `@holds no player records.");
  print_at(terminal, 3, 4, "`!There is no record to show or change: a record is made when a");
  print_at(terminal, 3, 5, "`!player visits the Lair.");
  print_at(terminal, 3, 22, "`$    Input `%] `$or `%[ `$to look again, or `%Q `$to quit.");
  draw_notes(terminal, size);
}

void Repaint_Value(Terminal& terminal, const Editor_Field& field, const Player_Record& record) {
  const int column = Value_Column(field);
  // The old value is blanked first, as a shorter one would leave its tail behind: 5 written over
  // 1,200 would read "5,200". So `repaint_width` has to cover the longest value the field can
  // show, yet end before any label to its right.
  print_at(terminal, column, field.row, std::string(field.repaint_width, ' '));
  // Printing the blanks moved the cursor, so the value is placed again from the same column. The
  // label is left untouched.
  print_at(terminal, column, field.row, Value_Text(field, record));
}

}  // namespace murk
