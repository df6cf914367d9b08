#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/player_record.hpp"
#include "editor/editor_database.hpp"
#include "text/terminal.hpp"

// The editor's one screen: a record's fields at fixed places, each with its key, and the commands
// below them. Drawn through the coded-text layer, so the colour codes are the module's.
namespace murk {

enum class Value_Style {
  Text,            // the string with its own colour codes, shown as colours
  Number,          // decimal, a minus sign when negative
  Number_Or_None,  // as Number, and "None." when 0
  Commas,          // with thousands commas
  Flag,            // "Yes! " when not 0, "Nope!" when 0
};

// One field of the screen and the dialog that changes it: the one place of each field's key,
// label, value, dialog and limits. The field's storage (its width, whether it is signed) is its
// entry in the record's field table.
struct Editor_Field {
  char key;
  const char* label;  // drawn at column, row; the value follows where it ends
  int column;
  int row;
  const Field_Info* field;
  const char* colour;  // the value's colour code
  Value_Style style;
  int repaint_width;  // columns blanked before the value is written again
  // The dialog (flags have none). A text field's prompt, which takes as many characters as the
  // field holds; a number field's question, which the prompt follows with its range, and the
  // range the dialog takes.
  const char* prompt;
  const char* title;
  std::int32_t minimum;
  std::int32_t maximum;
  bool debug_only;  // display-only unless the editor runs with /DEBUG
};

// A range as the prompts write it: "0-10", "0-32,000", "0-2 Billion", "-2 to 180".
std::string Range_Text(std::int32_t minimum, std::int32_t maximum);
// The dialog's prompt: "Enter Lays (0-10)?" for a number field.
std::string Dialog_Prompt(const Editor_Field& field);
// The characters a text field's dialog takes: as many as the field holds.
int Text_Length(const Editor_Field& field);

std::span<const Editor_Field> Editor_Fields();
// The field of a key (upper case), or nullptr.
const Editor_Field* Editor_Field_For(char key);

// Where the field's value starts: where its label ends.
int Value_Column(const Editor_Field& field);
// The value as coded text, its colour code first.
std::string Value_Text(const Editor_Field& field, const Player_Record& record);

// The whole screen for the record at `index` (from 0) of a database of `size`.
void Draw_Record_Screen(Terminal& terminal, const Player_Record& record, int index,
                        const Database_Size& size);
// The screen of a database that holds no whole record.
void Draw_Empty_Screen(Terminal& terminal, const Database_Size& size);
// One value written again in place: its columns blanked, then the value.
void Repaint_Value(Terminal& terminal, const Editor_Field& field, const Player_Record& record);

}  // namespace murk
