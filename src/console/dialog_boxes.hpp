#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.hpp"

// The dialogs' logic, apart from any screen: how big a box is and where its parts go, where the
// focus is, how a field is edited, which button a key chooses and whether a number is accepted.
// Console_Dialogs draws these on a Console_Screen.
namespace murk {

enum class Button { Ok, Cancel, Yes, No };

// An input field for a longer text shows this many columns and scrolls sideways; force-upper
// applies only to fields up to this length.
inline constexpr int Widest_Input_Field = 30;

// A button as drawn: its label without the tildes, and the hot key letter's place in it.
struct Button_Face {
  std::string text;
  std::size_t hot = 0;
  char hot_key = 0;  // upper case
};
Button_Face Face_Of(Button button);

// The message text split at each '|' ("a||b" is three lines, the middle one empty), after the
// text is cut to a short string's length.
std::vector<std::string> Message_Lines(std::string_view text);
// The widest line of a message box that the screen shows whole; a wider one is cut.
inline constexpr std::size_t Widest_Message_Line = 74;
// A line broken with '|' where it would pass Widest_Message_Line, so a box shows all of it (a
// long path, say).
std::string Broken_Message_Line(std::string_view line);

// A box on the screen: its top left corner (from 1) and its size, frame included.
struct Box_Place {
  int column = 1;
  int row = 1;
  int width = 0;
  int height = 0;
  bool operator==(const Box_Place&) const = default;
};

// Inside a box, rows and columns count from 0 at its top left corner (the frame).
struct Choice_Layout {
  Box_Place box;
  std::string title;               // cut to fit the top border
  std::vector<std::string> lines;  // cut to fit the box
  int first_line_row = 1;
  int text_column = 0;
  int buttons_row = 0;
  std::vector<int> button_columns;
};
Choice_Layout Lay_Out_Choice(std::string_view title, std::string_view text,
                             const std::vector<Button>& buttons);

struct Input_Layout {
  Box_Place box;
  std::string title;
  std::string prompt;  // cut so the field always fits
  int prompt_row = 1;
  int prompt_column = 0;
  int field_column = 0;
  int field_width = 0;
  int spin_column = -1;  // the number field's spin arrows; -1 for a text field
  int buttons_row = 0;
  std::vector<int> button_columns;
};
// `field_width` is the field's columns without the spin arrows.
Input_Layout Lay_Out_Input(std::string_view title, std::string_view prompt, int field_width,
                           bool spin);

// The focus and the choice in a box of buttons.
class Choice_Box {
 public:
  // `escape_choice`: the button number (from 1) that Esc chooses.
  Choice_Box(std::vector<Button> buttons, int escape_choice);

  // The chosen button's number, from 1 in the order drawn; nothing while the box stays open.
  std::optional<int> Handle(Key key);
  // The focused button, from 0.
  int Focus() const { return focus_; }
  const std::vector<Button>& Buttons() const { return buttons_; }

 private:
  std::vector<Button> buttons_;
  int escape_choice_;
  int focus_ = 0;
};

// An input field: the text, the cursor, the part shown when the text is wider than the field.
// It starts holding its default, selected: the first character typed replaces the whole default,
// while an editing key (Backspace, Delete, the arrows, Home, End) keeps it to edit.
class Text_Field {
 public:
  enum class Accepts { Any, Number };  // Number: digits and the signs only

  Text_Field(std::string_view text, int max_length, int width, bool force_upper,
             Accepts accepts = Accepts::Any);

  // True when the key was one the field takes (even when it changed nothing).
  bool Handle(Key key);
  void Replace(std::string_view text);

  const std::string& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  bool Selected() const { return selected_; }
  int Width() const { return width_; }
  // The index of the first character shown.
  int First_Shown() const { return first_shown_; }
  // Exactly Width() characters: the part of the text shown, then blanks.
  std::string Shown() const;

 private:
  void insert(char c);
  void erase_all();
  void scroll_to_cursor();

  std::string text_;
  int max_length_;
  int width_;
  bool force_upper_;
  Accepts accepts_;
  int cursor_ = 0;
  int first_shown_ = 0;
  bool selected_ = false;
};

struct Number_Range {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

// A field's text checked as the number box checks it on accept: the value, or the message the
// box shows ("Invalid number - make correction!" or "Error value must be in the range ...").
struct Number_Check {
  std::optional<std::int32_t> value;
  std::string error;
};
Number_Check Check_Number(std::string_view text, Number_Range range);

// The number field's width: the longer of the range's ends in decimal.
int Number_Width(Number_Range range);

// The focus and the outcome of an input box: the field, then OK, then Cancel.
class Input_Box {
 public:
  enum class Focus { Field, Ok, Cancel };
  enum class Outcome { Open, Accepted, Abandoned };

  // With `range`, a number box: Up and Down step the field's number by 1 within the range.
  explicit Input_Box(Text_Field field, std::optional<Number_Range> range = std::nullopt);

  Outcome Handle(Key key);
  Focus Current_Focus() const { return focus_; }
  // Back to the field, as after a number that was not accepted.
  void Focus_Field() { focus_ = Focus::Field; }
  const Text_Field& Field() const { return field_; }

 private:
  void move_focus(int step);
  void spin(int step);

  Text_Field field_;
  std::optional<Number_Range> range_;
  Focus focus_ = Focus::Field;
};

}  // namespace murk
