/*
 * Draws modal dialogs on the console and runs them until the user decides. The public calls come
 * down to two loops, one for a row of buttons and one for an input field with OK and Cancel. Both
 * compute a layout, open a framed window, then draw, wait for a key and hand it to a box object
 * that holds the focus and decides the outcome. The window belongs to the running call, so it
 * closes on return and also when a wait throws Program_End.
 */
#include "console/console_dialogs.hpp"

#include <algorithm>
#include <memory>

#include "text/numbers.hpp"

namespace murk {
namespace {

// Black on light grey with a bright white frame and title; buttons black on green, the focused one
// bright white, hot letters yellow; the field bright white on blue, its selected default on green.
constexpr Screen_Colour Box_Colour{0, 7};
constexpr Screen_Colour Frame_Colour{15, 7};
constexpr Screen_Colour Button_Colour{0, 2};
constexpr Screen_Colour Focused_Button_Colour{15, 2};
constexpr Screen_Colour Hot_Key_Colour{14, 2};
constexpr Screen_Colour Field_Colour{15, 1};
constexpr Screen_Colour Selected_Colour{15, 2};
constexpr Screen_Colour Spin_Colour{1, 7};

// Code page 437's double frame and the up-down arrow.
constexpr char Top_Left = '\xC9';
constexpr char Top_Right = '\xBB';
constexpr char Bottom_Left = '\xC8';
constexpr char Bottom_Right = '\xBC';
constexpr char Horizontal = '\xCD';
constexpr char Vertical = '\xBA';
constexpr char Up_Down_Arrow = '\x12';

// The caller owns the window and must keep it for as long as the dialog shows, since destroying it
// uncovers the screen again.
std::unique_ptr<Console_Window> open_box(Console_Screen& screen, const Box_Place& box,
                                         const std::string& title) {
  std::unique_ptr<Console_Window> window =
      screen.Open_Window(box.column, box.row, box.width, box.height, Box_Colour);
  const auto inner = static_cast<std::size_t>(box.width - 2);
  std::string top = Top_Left + std::string(inner, Horizontal) + Top_Right;
  // The title overwrites the middle of the top edge, so it must not be longer than the box is
  // wide: the unsigned subtraction would wrap. In a box 20 wide, a title of 6 starts at column 7.
  if (!title.empty()) top.replace((top.size() - title.size()) / 2, title.size(), title);
  window->Put(0, 0, top, Frame_Colour);
  for (int row = 1; row < box.height - 1; ++row) {
    window->Put(row, 0, std::string(1, Vertical), Frame_Colour);
    window->Put(row, box.width - 1, std::string(1, Vertical), Frame_Colour);
  }
  window->Put(box.height - 1, 0, Bottom_Left + std::string(inner, Horizontal) + Bottom_Right,
              Frame_Colour);
  window->Hide_Cursor();
  return window;
}

// Draws the buttons; with `focus` (from 0) one of them has the focus, and the cursor on its letter.
void draw_buttons(Console_Window& window, const std::vector<Button>& buttons,
                  const std::vector<int>& columns, int row, std::optional<int> focus) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Button_Face face = Face_Of(buttons[i]);
    // Without a focus no button matches, so all are drawn plain and the cursor stays where it was.
    const bool focused = focus && static_cast<std::size_t>(*focus) == i;
    window.Put(row, columns[i], face.text, focused ? Focused_Button_Colour : Button_Colour);
    const int hot_column = columns[i] + static_cast<int>(face.hot);
    // Written after the caption, which would otherwise cover the letter's own colour.
    window.Put(row, hot_column, face.text.substr(face.hot, 1), Hot_Key_Colour);
    if (focused) window.Place_Cursor(row, hot_column);
  }
}

}  // namespace

void Console_Dialogs::Dialog_Message(std::string_view title, std::string_view text) {
  choose(title, text, {Button::Ok}, 1);
}

// Choices count from 1 in button order, unlike the focus, which counts from 0: Yes gives 1, and No
// or Esc gives 2.
int Console_Dialogs::Dialog_Yes_No(std::string_view title, std::string_view text) {
  return choose(title, text, {Button::Yes, Button::No}, 2);
}

int Console_Dialogs::Dialog_Ok_Cancel(std::string_view title, std::string_view text) {
  return choose(title, text, {Button::Ok, Button::Cancel}, 2);
}

std::string Console_Dialogs::Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                               std::string_view default_text, int max_length,
                                               bool force_upper) {
  // Clamped before the field is built, so its width is at least 1 and the text fits a short
  // string.
  max_length = std::clamp(max_length, 1, static_cast<int>(Short_String_Length));
  // A text longer than the widest field scrolls inside it. Forced upper case applies only when the
  // whole text fits the field, and is dropped for longer ones.
  Text_Field field(default_text, max_length, std::min(max_length, Widest_Input_Field),
                   force_upper && max_length <= Widest_Input_Field);
  std::optional<std::string> typed = input(prompt, title, std::move(field), std::nullopt);
  // Cancelling hands back the caller's default as it was passed, neither cut to max_length nor put
  // in upper case.
  return typed ? *typed : std::string(default_text);
}

std::int32_t Console_Dialogs::Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                                  std::int32_t default_value, std::int32_t minimum,
                                                  std::int32_t maximum) {
  const Number_Range range{minimum, maximum};
  const std::string default_text = std::to_string(default_value);
  // The default may lie outside the range and need more room than the range does: 1000 has four
  // characters, though 0..99 needs only two.
  const int width = std::max(Number_Width(range), static_cast<int>(default_text.size()));
  Text_Field field(default_text, width, width, false, Text_Field::Accepts::Number);
  std::optional<std::string> typed = input(prompt, title, std::move(field), range);
  // The value can be taken without a test because input returns text only after Check_Number
  // accepted it for this same range. Cancelling returns the default even if it is out of range.
  return typed ? *Check_Number(*typed, range).value : default_value;
}

int Console_Dialogs::choose(std::string_view title, std::string_view text,
                            std::vector<Button> buttons, int escape_choice) {
  const Choice_Layout layout = Lay_Out_Choice(title, text, buttons);
  std::unique_ptr<Console_Window> window = open_box(screen_, layout.box, layout.title);
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    window->Put(layout.first_line_row + static_cast<int>(i), layout.text_column, layout.lines[i],
                Box_Colour);
  // The layout has already been worked out from `buttons`, which is given away here; from now on
  // the box's own list is the one to read.
  Choice_Box box(std::move(buttons), escape_choice);
  for (;;) {
    draw_buttons(*window, box.Buttons(), layout.button_columns, layout.buttons_row, box.Focus());
    // An empty result means the key made no choice, so the loop redraws in case the focus moved.
    if (std::optional<int> chosen = box.Handle(screen_.Read_Console_Key())) return *chosen;
  }
}

std::optional<std::string> Console_Dialogs::input(std::string_view prompt, std::string_view title,
                                                  Text_Field field,
                                                  std::optional<Number_Range> range) {
  // Needs the field's width, so it must come before the field is moved into the box.
  const Input_Layout layout = Lay_Out_Input(title, prompt, field.Width(), range.has_value());
  std::unique_ptr<Console_Window> window = open_box(screen_, layout.box, layout.title);
  window->Put(layout.prompt_row, layout.prompt_column, layout.prompt, Box_Colour);
  // The arrow is a single char with no terminating zero, so its length of 1 is given explicitly.
  if (range) window->Put(layout.prompt_row, layout.spin_column, {&Up_Down_Arrow, 1}, Spin_Colour);
  // The order must match the focus numbers set in the loop, 0 for OK and 1 for Cancel.
  static const std::vector<Button> buttons = {Button::Ok, Button::Cancel};
  Input_Box box(std::move(field), range);
  for (;;) {
    const Text_Field& shown = box.Field();
    window->Put(layout.prompt_row, layout.field_column, shown.Shown(),
                shown.Selected() ? Selected_Colour : Field_Colour);
    std::optional<int> focus;
    if (box.Current_Focus() == Input_Box::Focus::Ok) focus = 0;
    if (box.Current_Focus() == Input_Box::Focus::Cancel) focus = 1;
    draw_buttons(*window, buttons, layout.button_columns, layout.buttons_row, focus);
    // No button has the focus, so the cursor belongs in the text. The scrolled-off part is
    // subtracted: cursor 25 with 10 as the first character shown lands 15 columns into the field.
    if (!focus)
      window->Place_Cursor(layout.prompt_row,
                           layout.field_column + shown.Cursor() - shown.First_Shown());

    switch (box.Handle(screen_.Read_Console_Key())) {
      case Input_Box::Outcome::Open:
        break;
      case Input_Box::Outcome::Abandoned:
        return std::nullopt;
      case Input_Box::Outcome::Accepted: {
        if (!range) return box.Field().Text();
        const Number_Check check = Check_Number(box.Field().Text(), *range);
        if (check.value) return box.Field().Text();
        screen_.Error_Tone();
        // Opens a second box over this one and waits for it. This window stays open beneath, and
        // the loop then goes on with the same box, so the number can be corrected.
        Dialog_Message(" Validation Error ", check.error);
        box.Focus_Field();
        break;
      }
    }
  }
}

}  // namespace murk
