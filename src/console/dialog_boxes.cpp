/*
 * Holds the logic of the dialog boxes without drawing anything: where the parts of a box go, what
 * a key does to it, and whether a typed number is acceptable. Lay_Out_Choice and Lay_Out_Input
 * compute places counted from 0 at the box's corner, while the box itself is placed on the screen
 * from 1. Choice_Box and Input_Box take one key at a time and say whether the dialog is finished.
 * Input_Box passes editing keys on to its Text_Field, which keeps text, cursor and visible part in
 * step. Accepting an input box does not check the number; Check_Number does that separately.
 */
#include "console/dialog_boxes.hpp"

#include <algorithm>
#include <limits>

#include "console/console_screen.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Blank columns between the frame and the text, on each side.
constexpr int Margin = 2;
// Blank columns between two buttons.
constexpr int Button_Gap = 2;

int length(std::string_view text) {
  return static_cast<int>(text.size());
}

std::string cut(std::string_view text, int width) {
  return std::string(text.substr(0, static_cast<std::size_t>(std::max(0, width))));
}

// Gaps stand only between buttons, hence one fewer than the buttons: OK and Cancel, 8 characters
// each, take 18 columns. The list must not be empty.
int buttons_width(const std::vector<Button>& buttons) {
  int width = 0;
  for (Button button : buttons)
    width += length(Face_Of(button).text);
  return width + Button_Gap * (static_cast<int>(buttons.size()) - 1);
}

// A box of `inner_width` x `inner_height` inside its frame, centred on the screen and cut to it.
Box_Place centred(int inner_width, int inner_height) {
  // The 2 added each way is the frame. An inner width of 20 gives a box 22 wide at column 30, with
  // 29 columns free on either side.
  Box_Place box;
  box.width = std::min(inner_width + 2, Console_Screen::Columns);
  box.height = std::min(inner_height + 2, Console_Screen::Rows);
  box.column = (Console_Screen::Columns - box.width) / 2 + 1;
  box.row = (Console_Screen::Rows - box.height) / 2 + 1;
  return box;
}

// Columns count from the box's left edge, where 0 is the frame. With 40 columns inside, OK and
// Cancel (18 together) start at 1 + 22 / 2 = 12 and at 22.
std::vector<int> button_columns(const Box_Place& box, const std::vector<Button>& buttons) {
  std::vector<int> columns;
  int column = 1 + (box.width - 2 - buttons_width(buttons)) / 2;
  for (Button button : buttons) {
    columns.push_back(column);
    column += length(Face_Of(button).text) + Button_Gap;
  }
  return columns;
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// The tildes in a label mark the hot letter and are not part of the text. In OK's label the first
// tilde is at index 3, which is where the O stands once both tildes are dropped, so that index
// serves as `hot` unchanged.
Button_Face Face_Of(Button button) {
  std::string_view label;
  switch (button) {
    case Button::Ok:
      label = "   ~O~K   ";
      break;
    case Button::Cancel:
      label = " ~C~ancel ";
      break;
    case Button::Yes:
      label = "   ~Y~es   ";
      break;
    case Button::No:
      label = "   ~N~o   ";
      break;
  }
  Button_Face face;
  const std::size_t tilde = label.find('~');
  face.hot = tilde;
  face.hot_key = upper(label[tilde + 1]);
  face.text =
      std::string(label.substr(0, tilde)) + label[tilde + 1] + std::string(label.substr(tilde + 3));
  return face;
}

static_assert(Widest_Message_Line == Console_Screen::Columns - 2 - 2 * Margin,
              "a box as wide as the screen: its frame and margins, and the text");

// Breaks at a fixed width, not at words: 150 characters become pieces of 74, 74 and 2. A line of
// exactly 74 gets no bar, which would otherwise add an empty line in Message_Lines.
std::string Broken_Message_Line(std::string_view line) {
  std::string broken;
  while (line.size() > Widest_Message_Line) {
    broken.append(line.substr(0, Widest_Message_Line));
    broken += '|';
    line.remove_prefix(Widest_Message_Line);
  }
  broken.append(line);
  return broken;
}

// The text is cut before it is split, so bars count towards the limit. Empty text gives one empty
// line, and "a||b" gives three lines with an empty one between.
std::vector<std::string> Message_Lines(std::string_view text) {
  text = text.substr(0, Short_String_Length);
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t bar = text.find('|');
    lines.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) return lines;
    text.remove_prefix(bar + 1);
  }
}

// The box grows to the widest of title, buttons and lines, and what exceeds the screen is cut
// afterwards. Three lines make a box 7 high: text in rows 1 to 3, a blank row 4, buttons in row 5
// and the frame around them.
Choice_Layout Lay_Out_Choice(std::string_view title, std::string_view text,
                             const std::vector<Button>& buttons) {
  Choice_Layout layout;
  std::vector<std::string> lines = Message_Lines(text);
  int widest = std::max(length(title), buttons_width(buttons));
  for (const std::string& line : lines)
    widest = std::max(widest, length(line));
  // The lines, a blank row and the button row.
  layout.box = centred(widest + 2 * Margin, static_cast<int>(lines.size()) + 2);

  const int inner_height = layout.box.height - 2;
  // The blank row and the button row are kept whatever the text's length: the tallest box has 22
  // rows inside, so at most 20 lines show and the rest are dropped.
  const int shown_lines = std::max(0, inner_height - 2);
  const int text_width = layout.box.width - 2 - 2 * Margin;
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(shown_lines)));
  for (std::string& line : lines)
    line = cut(line, text_width);
  layout.lines = std::move(lines);
  layout.title = cut(title, layout.box.width - 2);
  layout.first_line_row = 1;
  layout.text_column = 1 + Margin;
  layout.buttons_row = layout.box.height - 2;
  layout.button_columns = button_columns(layout.box, buttons);
  return layout;
}

// When the row is too wide for the screen, only the prompt is shortened; the field keeps its full
// width. A prompt of 10 and a spin field of 5, under a short title, put the prompt at column 3,
// the field at 14 and the spin mark at 19.
Input_Layout Lay_Out_Input(std::string_view title, std::string_view prompt, int field_width,
                           bool spin) {
  static const std::vector<Button> buttons = {Button::Ok, Button::Cancel};
  Input_Layout layout;
  const int field_part = 1 + field_width + (spin ? 1 : 0);  // a blank after the prompt
  const int widest = std::max({length(prompt) + field_part, length(title), buttons_width(buttons)});
  // The prompt and field, a blank row and the button row.
  layout.box = centred(widest + 2 * Margin, 3);
  const int inner_width = layout.box.width - 2 - 2 * Margin;
  layout.prompt = cut(prompt, inner_width - field_part);
  layout.title = cut(title, layout.box.width - 2);
  layout.prompt_row = 1;
  layout.prompt_column = 1 + Margin;
  layout.field_column = layout.prompt_column + length(layout.prompt) + 1;
  layout.field_width = field_width;
  layout.spin_column = spin ? layout.field_column + field_width : -1;
  layout.buttons_row = 3;
  layout.button_columns = button_columns(layout.box, buttons);
  return layout;
}

Choice_Box::Choice_Box(std::vector<Button> buttons, int escape_choice)
    : buttons_(std::move(buttons)), escape_choice_(escape_choice) {}

// Returns the chosen button counted from 1, or nothing while the box stays open. Escape gives
// escape_choice_ as it was passed in, wherever the focus is. The remainder by `count` needs at
// least one button.
std::optional<int> Choice_Box::Handle(Key key) {
  const int count = static_cast<int>(buttons_.size());
  switch (key.kind) {
    case Key::Kind::Tab:
    case Key::Kind::Right:
    case Key::Kind::Down:
      focus_ = (focus_ + 1) % count;
      return std::nullopt;
    case Key::Kind::Back_Tab:
    case Key::Kind::Left:
    case Key::Kind::Up:
      // `count` is added first because the remainder of a negative number is negative in C++: from
      // button 0 of 2 this gives 1.
      focus_ = (focus_ + count - 1) % count;
      return std::nullopt;
    case Key::Kind::Enter:
      return focus_ + 1;
    case Key::Kind::Escape:
      return escape_choice_;
    case Key::Kind::Alt:
      for (int i = 0; i < count; ++i)
        if (Face_Of(buttons_[static_cast<std::size_t>(i)]).hot_key == upper(key.character))
          return i + 1;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The starting text is selected as a whole, so the first character typed replaces it, while a
// cursor key keeps it for editing.
Text_Field::Text_Field(std::string_view text, int max_length, int width, bool force_upper,
                       Accepts accepts)
    : text_(cut(text, max_length)),
      max_length_(max_length),
      width_(width),
      force_upper_(force_upper),
      accepts_(accepts) {
  cursor_ = length(text_);
  selected_ = !text_.empty();
  scroll_to_cursor();
}

// Returns whether the key was one the field uses. A refused character returns early and so leaves
// the selection alone; every key used ends the selection and brings the cursor back into view.
bool Text_Field::Handle(Key key) {
  switch (key.kind) {
    case Key::Kind::Character: {
      const auto byte = static_cast<unsigned char>(key.character);
      if (byte < 0x20 || byte == 0x7F) return false;
      if (accepts_ == Accepts::Number && !(byte >= '0' && byte <= '9') && byte != '-' &&
          byte != '+')
        return false;
      // Clearing before the insert makes room, since insert drops a character when the text is at
      // its maximum length.
      if (selected_) erase_all();
      insert(key.character);
      break;
    }
    case Key::Kind::Backspace:
      if (selected_) {
        erase_all();
      } else if (cursor_ > 0) {
        text_.erase(static_cast<std::size_t>(--cursor_), 1);
      }
      break;
    case Key::Kind::Delete:
      if (selected_)
        erase_all();
      else if (cursor_ < length(text_))
        text_.erase(static_cast<std::size_t>(cursor_), 1);
      break;
    case Key::Kind::Left:
      if (cursor_ > 0) --cursor_;
      break;
    case Key::Kind::Right:
      if (cursor_ < length(text_)) ++cursor_;
      break;
    case Key::Kind::Home:
      cursor_ = 0;
      break;
    case Key::Kind::End:
      cursor_ = length(text_);
      break;
    default:
      return false;
  }
  selected_ = false;
  scroll_to_cursor();
  return true;
}

// The new text is not selected, so a digit typed next is added at its end instead of replacing it.
void Text_Field::Replace(std::string_view text) {
  text_ = cut(text, max_length_);
  cursor_ = length(text_);
  selected_ = false;
  scroll_to_cursor();
}

// Padded with blanks to exactly width_ characters. substr needs first_shown_ to be within the
// text, which scroll_to_cursor sees to after each change.
std::string Text_Field::Shown() const {
  std::string shown =
      text_.substr(static_cast<std::size_t>(first_shown_), static_cast<std::size_t>(width_));
  shown.resize(static_cast<std::size_t>(width_), ' ');
  return shown;
}

void Text_Field::insert(char c) {
  if (length(text_) >= max_length_) return;
  if (force_upper_) c = upper(c);
  text_.insert(static_cast<std::size_t>(cursor_++), 1, c);
}

void Text_Field::erase_all() {
  text_.clear();
  cursor_ = 0;
  selected_ = false;
}

void Text_Field::scroll_to_cursor() {
  // A field as wide as its maximum never scrolls: the cursor after a full field sits just past
  // its end. A narrower one keeps the cursor inside, shows a text shorter than the field from its
  // start, and pulls the view back as the text gets shorter so the field stays as full as it can.
  if (max_length_ <= width_ || length(text_) < width_) {
    first_shown_ = 0;
    return;
  }
  // The 1 leaves a cell for the cursor after the last character. In a field 5 wide, 8 characters
  // with the cursor at the end show from index 4; after a Backspace the limit is 7 - 5 + 1 = 3.
  first_shown_ = std::min(first_shown_, length(text_) - width_ + 1);
  if (cursor_ < first_shown_) first_shown_ = cursor_;
  if (cursor_ >= first_shown_ + width_) first_shown_ = cursor_ - width_ + 1;
}

// Sets either `value` or `error`. The whole text must be an optional sign and digits: an empty
// text or a lone sign has no digits, and any other character stops the loop before the end.
Number_Check Check_Number(std::string_view text, Number_Range range) {
  Number_Check check;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  const bool has_digits = i < text.size();
  std::int64_t value = 0;
  bool fits = true;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // 2^31 itself passes here so that -2147483648 can be read; without the minus it fails the
    // maximum test below. Setting the value back to 0 keeps a long run of digits from overflowing,
    // while the loop still goes on to find stray characters.
    if (value > std::int64_t{1} << 31) {
      fits = false;
      value = 0;
    }
  }
  if (negative) value = -value;
  if (!has_digits || i < text.size() || !fits || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    check.error = "Invalid number - make correction!";
  } else if (value < range.minimum || value > range.maximum) {
    check.error = "Error value must be in the range " + std::to_string(range.minimum) + " to " +
                  std::to_string(range.maximum);
  } else {
    check.value = static_cast<std::int32_t>(value);
  }
  return check;
}

// Both ends are measured because a sign can make the minimum the longer one: -100 to 5 needs 4
// columns.
int Number_Width(Number_Range range) {
  return std::max(length(std::to_string(range.minimum)), length(std::to_string(range.maximum)));
}

Input_Box::Input_Box(Text_Field field, std::optional<Number_Range> range)
    : field_(std::move(field)), range_(range) {}

// Escape, Alt and Tab keys are handled before the focus is looked at, so they act the same from
// the field and from the buttons. The arrows differ: in the field they edit or spin, on a button
// they move the focus.
Input_Box::Outcome Input_Box::Handle(Key key) {
  switch (key.kind) {
    case Key::Kind::Escape:
      return Outcome::Abandoned;
    case Key::Kind::Alt:
      if (upper(key.character) == Face_Of(Button::Ok).hot_key) return Outcome::Accepted;
      if (upper(key.character) == Face_Of(Button::Cancel).hot_key) return Outcome::Abandoned;
      return Outcome::Open;
    case Key::Kind::Tab:
      move_focus(1);
      return Outcome::Open;
    case Key::Kind::Back_Tab:
      move_focus(-1);
      return Outcome::Open;
    default:
      break;
  }
  if (focus_ == Focus::Field) {
    if (key.kind == Key::Kind::Enter) return Outcome::Accepted;
    if (range_ && key.kind == Key::Kind::Up) spin(1);
    if (range_ && key.kind == Key::Kind::Down) spin(-1);
    field_.Handle(key);
    return Outcome::Open;
  }
  switch (key.kind) {
    case Key::Kind::Enter:
      return focus_ == Focus::Ok ? Outcome::Accepted : Outcome::Abandoned;
    case Key::Kind::Right:
    case Key::Kind::Down:
      move_focus(1);
      break;
    case Key::Kind::Left:
    case Key::Kind::Up:
      move_focus(-1);
      break;
    default:
      break;
  }
  return Outcome::Open;
}

void Input_Box::move_focus(int step) {
  // Adding 3 keeps a step back from place 0 from going negative: (0 - 1 + 3) % 3 = 2.
  const int next = (static_cast<int>(focus_) + step + 3) % 3;
  focus_ = static_cast<Focus>(next);
}

void Input_Box::spin(int step) {
  const Number_Range range = *range_;
  // Read against the full 32-bit range, so that a number outside the box's own range still counts
  // as a starting point: with 1 to 10, Up on 50 gives 51, clamped to 10.
  const Number_Check check = Check_Number(
      field_.Text(),
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()});
  // Text that is no number starts again from 0, without the step, and is then clamped. The sum is
  // 64 bits wide, so stepping past the largest 32-bit number cannot overflow.
  std::int64_t value = check.value ? std::int64_t{*check.value} + step : 0;
  value = std::clamp<std::int64_t>(value, range.minimum, range.maximum);
  field_.Replace(std::to_string(value));
}

}  // namespace murk
