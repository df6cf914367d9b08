/*
 * Drives the console's dialog boxes with queued keys and checks what they return, what they draw
 * and what they leave behind. Test_Console takes the keys before a dialog opens, since the call
 * returns only when the box has closed; a hook called on each wait for a key lets a case look at
 * the screen while the box is up. Choice boxes come first, then text and number fields, also
 * tested without a box through Text_Field and Check_Number. The last cases cover Ctrl+C and the
 * screen the dialogs draw on.
 */
#include "console/console_dialogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/test_console.hpp"
#include "text/coded_text.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Test_Console;

enum class Kind { Message, Yes_No, Ok_Cancel };

// Plays the keys to one box on a fresh console and returns the number of the chosen button,
// counted from 1.
int choose(Kind kind, std::initializer_list<std::string_view> keys) {
  Test_Console console;
  console.Press(keys);
  Console_Dialogs dialogs(console);
  int result = 0;
  switch (kind) {
    case Kind::Message:
      // A message box returns nothing, so 1 stands for having closed at all.
      dialogs.Dialog_Message(" Title ", "Text");
      result = 1;
      break;
    case Kind::Yes_No:
      result = dialogs.Dialog_Yes_No(" Title ", "Text");
      break;
    case Kind::Ok_Cancel:
      result = dialogs.Dialog_Ok_Cancel(" Title ", "Text");
      break;
  }
  // A box that closed too early could still give the expected number, for instance when Tab, Tab,
  // Enter ends at the first Tab. Keys left over reveal that.
  EXPECT_EQ(console.Keys_Left(), 0u) << "the box closed before its last key";
  EXPECT_EQ(console.Open_Windows(), 0);
  return result;
}

TEST(Console_Dialogs, The_Keys_Of_A_Choice_Box) {
  // Result 1 is Yes or OK and 2 is No or Cancel, which Escape also gives. An Alt key works only if
  // the box has that button: a message box ignores M-c and closes at M-o, and a Yes/No box ignores
  // M-o. Plain y and n do nothing.
  const struct {
    Kind kind;
    std::initializer_list<std::string_view> keys;
    int result;
  } cases[] = {
      {Kind::Yes_No, {"Enter"}, 1},
      {Kind::Yes_No, {"Tab", "Enter"}, 2},
      {Kind::Yes_No, {"Tab", "Tab", "Enter"}, 1},  // from the last button back to the first
      {Kind::Yes_No, {"BTab", "Enter"}, 2},        // and from the first to the last
      {Kind::Yes_No, {"Right", "Enter"}, 2},
      {Kind::Yes_No, {"Down", "Up", "Enter"}, 1},
      {Kind::Yes_No, {"Left", "Enter"}, 2},
      {Kind::Yes_No, {"M-n"}, 2},  // wherever the focus is
      {Kind::Yes_No, {"Tab", "M-Y"}, 1},
      {Kind::Yes_No, {"Escape"}, 2},
      {Kind::Yes_No, {"y", "n", "M-o", "Space", "BSpace", "Enter"}, 1},  // other keys do nothing
      {Kind::Ok_Cancel, {"Escape"}, 2},
      {Kind::Ok_Cancel, {"M-c"}, 2},
      {Kind::Ok_Cancel, {"Tab", "M-o"}, 1},
      {Kind::Ok_Cancel, {"Tab", "Enter"}, 2},
      {Kind::Message, {"Escape"}, 1},
      {Kind::Message, {"Tab", "BTab", "Right", "M-c", "M-o"}, 1},
      {Kind::Message, {"Tab", "Enter"}, 1},
  };
  for (const auto& c : cases) {
    std::string keys;
    for (std::string_view key : c.keys)
      keys += std::string(key) + " ";
    EXPECT_EQ(choose(c.kind, c.keys), c.result) << keys;
  }
}

// What the screen shows while the first dialog waits for its first key.
struct Shown_Box {
  std::string text;
  int left = 0, right = 0, top = 0, bottom = 0;  // the frame's columns and rows
};

// Runs show and returns the screen as it was at the first wait for a key. The keys that close the
// dialog must be queued beforehand, or show would not return.
Shown_Box first_box(Test_Console& console, const std::function<void(Console_Dialogs&)>& show) {
  Shown_Box shown;
  bool seen = false;
  // The hook refers to variables of this call, so it must not be used after the return; a further
  // first_box on the same console sets its own. The flag keeps later waits, such as that of a
  // second box, from replacing the first picture.
  console.On_Wait([&] {
    if (seen) return;
    seen = true;
    shown.text = console.Text();
    // Finds the box by two corners of its double-line frame in the PC character set, 0xC9 at the
    // top left and 0xBC at the bottom right. Without a frame the four numbers stay 0.
    for (int row = 1; row <= Console_Screen::Rows; ++row)
      for (int column = 1; column <= Console_Screen::Columns; ++column)
        if (console.At(column, row).character == '\xC9') {
          shown.left = column;
          shown.top = row;
        } else if (console.At(column, row).character == '\xBC') {
          shown.right = column;
          shown.bottom = row;
        }
  });
  Console_Dialogs dialogs(console);
  show(dialogs);
  return shown;
}

// One row of a screen's text, from 1.
std::string row_of(const std::string& text, int row) {
  // Skips row - 1 line feeds, so for row 3 it starts after the second. The row must exist in the
  // text, because a search that finds nothing would lead back to the start. A last row without a
  // line feed is taken to its end.
  std::size_t start = 0;
  for (int r = 1; r < row; ++r)
    start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(Console_Dialogs, A_Choice_Box_Is_Centred_And_Sized_By_Its_Text) {
  Test_Console console;
  console.Press({"Enter"});
  const std::string longest = "the longest line of all";
  const Shown_Box box = first_box(console, [&](Console_Dialogs& d) {
    // Each bar ends a line, so this text has five: an empty one, "first line", an empty one, the
    // longest and a last empty one. Leading, doubled and trailing bars all count.
    d.Dialog_Message(" Notice:", "|first line||" + longest + "|");
  });
  // Five lines (empty ones included), a blank row and the buttons inside the frame; the longest
  // line with a margin on each side.
  EXPECT_EQ(box.bottom - box.top + 1, 5 + 2 + 2);
  // The longest line has 23 characters, which with a margin of two on each side makes 27 columns
  // inside the frame.
  const int inner = static_cast<int>(longest.size()) + 2 * 2;
  EXPECT_EQ(box.right - box.left - 1, inner);
  // The box is 29 columns wide and leaves 51 of the 80 free, which can only be split into 25 and
  // 26. Hence a difference of one is allowed, here and for the rows.
  EXPECT_LE(std::abs((box.left - 1) - (Console_Screen::Columns - box.right)), 1);
  EXPECT_LE(std::abs((box.top - 1) - (Console_Screen::Rows - box.bottom)), 1);
  // Takes what stands between the sides of the frame. box.left counts from 1 and substr from 0, so
  // the same number already points one column past the frame.
  auto inside = [&](int row) {
    return row_of(box.text, row)
        .substr(static_cast<std::size_t>(box.left), static_cast<std::size_t>(inner));
  };
  auto padded = [&](const std::string& text) {
    return text + std::string(static_cast<std::size_t>(inner) - text.size(), ' ');
  };
  EXPECT_NE(row_of(box.text, box.top).find(" Notice:"), std::string::npos);
  EXPECT_EQ(inside(box.top + 1), padded(""));
  EXPECT_EQ(inside(box.top + 2), padded("  first line"));
  EXPECT_EQ(inside(box.top + 3), padded(""));
  EXPECT_EQ(inside(box.top + 4), padded("  " + longest));
  EXPECT_EQ(inside(box.top + 5), padded(""));
  EXPECT_EQ(inside(box.top + 6), padded(""));
  // The button is 8 columns wide, with OK in its middle, and is centred: (27 - 8) / 2 = 9 blanks,
  // then the button's own three and the word.
  EXPECT_EQ(inside(box.top + 7), padded(std::string((inner - 8) / 2, ' ') + "   OK"));
}

TEST(Console_Dialogs, A_Long_Title_Widens_The_Box_And_A_Huge_Text_Is_Cut_To_The_Screen) {
  const std::string title = " A title longer than the text ";
  Test_Console console;
  console.Press({"Enter"});
  Shown_Box box = first_box(console, [&](Console_Dialogs& d) { d.Dialog_Message(title, "Hi"); });
  // The title has 30 characters; with two margins of 2 and the two sides of the frame the box is
  // 36 wide, although the text has just two characters.
  EXPECT_EQ(box.right - box.left + 1, static_cast<int>(title.size()) + 2 * 2 + 2);

  Test_Console full;
  // One Enter for each of the two boxes shown on this console.
  full.Press({"Enter", "Enter"});
  std::string many_lines;
  for (int i = 0; i < 60; ++i)
    many_lines += "line|";
  box = first_box(full, [&](Console_Dialogs& d) { d.Dialog_Message("", std::string(200, 'w')); });
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, Console_Screen::Columns);
  box = first_box(full, [&](Console_Dialogs& d) { d.Dialog_Message("", many_lines); });
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.bottom, Console_Screen::Rows);
  // The row just above the lower frame. Sixty lines cannot fit on the screen, and without the
  // buttons the user could not see how to close the box.
  EXPECT_NE(row_of(box.text, Console_Screen::Rows - 1).find("OK"), std::string::npos)
      << "the buttons stay when the lines are cut";
}

TEST(Console_Dialogs, Every_Box_Puts_Back_What_It_Covered) {
  Test_Console console;
  // Gives each row its own letter, and neighbouring rows different colours, so a piece put back in
  // the wrong place changes the text. 79 characters are written to a row, which stays clear of the
  // wrap at column 80.
  for (int row = 1; row <= Console_Screen::Rows; ++row) {
    Door_Goto(console, 1, row);
    Door_Print(console, "`" + std::string(1, "123456789"[row % 9]) +
                            std::string(Console_Screen::Columns - 1, static_cast<char>('A' + row)));
  }
  Door_Goto(console, 7, 3);
  const std::string before = console.Text();
  // Text compares characters alone, so the colour of one cell near the middle, where the boxes
  // appear, is kept as well.
  const Test_Console::Cell sample = console.At(40, 12);

  // A number refused with a message over the number box, then corrected; every kind of box.
  console.Type("99").Press({"Enter", "Enter", "BSpace", "BSpace"}).Type("5").Press({"Enter"});
  // The keys are used up in the order of the calls below. After the number box has taken its own,
  // Enter closes the message, each Escape answers 2 to a choice box, and x with Enter fills the
  // text box.
  console.Press({"Enter", "Escape", "Escape"}).Type("x").Press({"Enter"});
  Console_Dialogs dialogs(console);
  EXPECT_EQ(dialogs.Dialog_Input_Number("How many?", " Number ", 3, 1, 10), 5);
  dialogs.Dialog_Message(" M ", "message");
  EXPECT_EQ(dialogs.Dialog_Yes_No(" Y ", "yes or no"), 2);
  EXPECT_EQ(dialogs.Dialog_Ok_Cancel(" O ", "ok or cancel"), 2);
  EXPECT_EQ(dialogs.Dialog_Input_Text("Name:", " T ", "", 20, false), "x");

  EXPECT_EQ(console.Text(), before);
  EXPECT_EQ(console.At(40, 12).colour, sample.colour);
  // Drawing a box and editing in it move the cursor, so its place has to be put back too.
  EXPECT_EQ(console.Cursor(), (std::pair{7, 3}));
  EXPECT_EQ(console.Open_Windows(), 0);
}

// Queues the keys on a fresh console, runs one text box and returns its result. The check for
// leftover keys matters most for abandoned boxes, where a box that closed too soon would return
// the same default.
std::string input_text(std::string_view default_text, int max_length, bool force_upper,
                       const std::function<void(Test_Console&)>& keys) {
  Test_Console console;
  keys(console);
  Console_Dialogs dialogs(console);
  std::string result =
      dialogs.Dialog_Input_Text("Prompt:", " Title ", default_text, max_length, force_upper);
  EXPECT_EQ(console.Keys_Left(), 0u) << "the box closed before its last key";
  return result;
}

TEST(Console_Dialogs, An_Input_Field_Is_Edited_Accepted_And_Abandoned) {
  // The first key decides about the default. A typed character replaces all of it and Backspace
  // clears it, while End or an arrow keeps it for editing. When the box is abandoned the default
  // comes back, whatever was typed.
  const struct {
    const char* what;
    std::string default_text;
    int max_length;
    // Works on typed characters and not on the default, so "low" followed by x gives "lowX". It
    // depends on the length as well: a field of 20 is upper-cased and one of 31 is not.
    bool force_upper;
    std::function<void(Test_Console&)> keys;
    std::string result;
  } cases[] = {
      {"Enter accepts the default as it stands", "C:\\LORD\\", 79, true,
       [](Test_Console& c) { c.Press({"Enter"}); }, "C:\\LORD\\"},
      {"the first character typed replaces the default", "old", 20, false,
       [](Test_Console& c) { c.Type("new").Press({"Enter"}); }, "new"},
      {"an editing key keeps the default to edit", "old", 20, false,
       [](Test_Console& c) { c.Press({"End"}).Type("er").Press({"Enter"}); }, "older"},
      {"Backspace, Delete, Home and the arrows", "abcdef", 20, false,
       [](Test_Console& c) {
         // Step by step: Left puts the cursor before f, Backspace removes e, Home and Delete
         // remove a, leaving "bcdf". Right goes past b, X makes "bXcdf", and End with ! gives
         // "bXcdf!".
         c.Press({"Left", "BSpace", "Home", "DC", "Right"}).Type("X").Press({"End"}).Type("!");
         c.Press({"Enter"});
       },
       "bXcdf!"},
      {"Backspace on the default clears it", "old", 20, false,
       [](Test_Console& c) {
         c.Press({"BSpace", "Enter"});
       },
       ""},
      {"abandoned by Esc after typing: the default", "keep me", 20, false,
       [](Test_Console& c) { c.Type("typed").Press({"Escape"}); }, "keep me"},
      {"abandoned by Alt+C", "keep me", 20, false,
       [](Test_Console& c) { c.Type("typed").Press({"M-c"}); }, "keep me"},
      {"abandoned by the Cancel button", "keep me", 20, false,
       [](Test_Console& c) {
         // The focus goes from the field to OK and then to Cancel, so the second Tab makes the
         // difference between accepting and abandoning.
         c.Type("typed").Press({"Tab", "Tab", "Enter"});
       },
       "keep me"},
      {"accepted by the OK button", "", 20, false,
       [](Test_Console& c) {
         c.Type("typed").Press({"Tab", "Enter"});
       },
       "typed"},
      {"accepted by Alt+O", "", 20, false, [](Test_Console& c) { c.Type("ok").Press({"M-o"}); },
       "ok"},
      {"Shift+Tab from the field goes to Cancel", "keep me", 20, false,
       [](Test_Console& c) {
         // Backwards from the field wraps round to the last button, Cancel.
         c.Type("typed").Press({"BTab", "Enter"});
       },
       "keep me"},
      {"the arrows move between the buttons", "", 20, false,
       [](Test_Console& c) {
         // Tab reaches OK, Right goes on to Cancel and Left returns to OK, so Enter accepts.
         // Within the field the same arrows would have moved the cursor.
         c.Type("t").Press({"Tab", "Right", "Left", "Enter"});
       },
       "t"},
      {"no more than the maximum length", "", 5, false,
       [](Test_Console& c) { c.Type("abcdefgh").Press({"Enter"}); }, "abcde"},
      {"force-upper at 20 characters", "", 20, true,
       [](Test_Console& c) { c.Type("abc").Press({"Enter"}); }, "ABC"},
      {"no force-upper at 31 characters", "", 31, true,
       [](Test_Console& c) { c.Type("abc").Press({"Enter"}); }, "abc"},
      {"force-upper leaves the default as it is", "low", 20, true,
       [](Test_Console& c) { c.Press({"End"}).Type("x").Press({"Enter"}); }, "lowX"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(input_text(c.default_text, c.max_length, c.force_upper, c.keys), c.result) << c.what;
}

TEST(Console_Dialogs, Force_Upper_Shows_The_Letters_Upper_Cased) {
  Test_Console console;
  console.Type("abc").Press({"Enter"});
  std::string shown;
  console.On_Wait([&] {
    // With one key left the three letters are in the field and Enter is still to come, which is
    // the moment to look.
    if (console.Keys_Left() == 1) shown = console.Text();
  });
  Console_Dialogs dialogs(console);
  dialogs.Dialog_Input_Text("Sysop's LORD Name:", "", "", 20, true);
  EXPECT_NE(shown.find("Sysop's LORD Name: ABC"), std::string::npos) << shown;
}

TEST(Console_Dialogs, A_Long_Field_Shows_Thirty_Columns_And_Scrolls) {
  Test_Console console;
  const std::string typed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 50
  console.Type(typed).Press({"Enter"});
  std::string field_row;
  int cursor_column = 0, field_start = 0;
  console.On_Wait([&] {
    // Waits until all 50 characters are typed and just the Enter remains.
    if (console.Keys_Left() != 1) return;
    const std::string text = console.Text();
    const auto at = static_cast<long>(text.find("Name: "));
    // The line feeds before the label give its row, counted from 1, wherever the box was placed.
    const int row = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
    field_row = console.Row_Text(row);
    field_start = static_cast<int>(field_row.find("Name: ")) + 6 + 1 + 1;  // a blank, from 1
    cursor_column = console.Cursor()->first;
  });
  Console_Dialogs dialogs(console);
  EXPECT_EQ(dialogs.Dialog_Input_Text("Name: ", "", "", 50, false), typed);
  // The last 29 characters, and the cursor in the 30th column after them.
  EXPECT_EQ(field_row.substr(static_cast<std::size_t>(field_start - 1), 29), typed.substr(21));
  // The cursor needs a column of its own after the last character. Of the 30 columns 29 are left
  // for text, so 50 - 29 = 21 characters are scrolled out on the left.
  EXPECT_EQ(cursor_column, field_start + 29);

  // A field as wide as its maximum never scrolls, full or not.
  Text_Field full("10", 2, 2, false, Text_Field::Accepts::Number);
  // Two characters fill the two columns, and the cursor stands past them at 2. Here the text must
  // not scroll to make room for the cursor, or the 1 would vanish.
  EXPECT_EQ(full.Shown(), "10");
  EXPECT_EQ(full.Cursor(), 2);

  Text_Field field(typed, 50, 30, false);
  field.Handle(Key::Of(Key::Kind::Home));
  EXPECT_EQ(field.Shown(), typed.substr(0, 30));
  // From the start, 35 steps put the cursor at 35. The 30 columns must include it, so the first
  // one shown is 35 - 29 = 6.
  for (int i = 0; i < 35; ++i)
    field.Handle(Key::Of(Key::Kind::Right));
  EXPECT_EQ(field.First_Shown(), 6);
  EXPECT_EQ(field.Shown(), typed.substr(6, 30));
  field.Handle(Key::Of(Key::Kind::End));
  // End puts the cursor after the 50th character, and 40 deletions leave 10. These fit the field,
  // so it must scroll back to 0 and pad the remaining 20 columns with blanks.
  for (int i = 0; i < 40; ++i)
    field.Handle(Key::Of(Key::Kind::Backspace));
  EXPECT_EQ(field.First_Shown(), 0) << "a text that fits again shows from its start";
  EXPECT_EQ(field.Shown(), typed.substr(0, 10) + std::string(20, ' '));
}

TEST(Console_Dialogs, A_Number_Outside_Its_Range_Is_Refused_And_The_Box_Stays) {
  Test_Console console;
  console.Type("11").Press({"Enter"});         // refused
  console.Press({"Enter"});                    // the message closes
  // The refused text stays in the field, so one Backspace turns 11 into 1, which is in the range.
  console.Press({"BSpace"}).Press({"Enter"});  // 1
  std::vector<std::string> messages;
  console.On_Wait([&] {
    // Two open windows mean that the message lies over the number box. It waits for one key, so
    // exactly one picture is expected.
    if (console.Open_Windows() == 2) messages.push_back(console.Text());
  });
  Console_Dialogs dialogs(console);
  EXPECT_EQ(dialogs.Dialog_Input_Number("Max Visits per Day allowed (MAX(10)", " Enter Number ", 10,
                                        1, 10),
            1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(" Validation Error "), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Error value must be in the range 1 to 10"), std::string::npos)
      << messages[0];
  // One tone for the one refusal; neither closing the message nor accepting the number sounds
  // another.
  EXPECT_EQ(console.Tones(), 1);
}

TEST(Console_Dialogs, Numbers_Are_Checked_On_Accept) {
  // A check gives either a value and an empty error, or no value and a message. A number too large
  // for 32 bits, such as 2147483648, counts as invalid and not as out of range. The lowest value
  // is written as -2147483647 - 1 because 2147483648 by itself does not fit an int.
  const struct {
    std::string text;
    Number_Range range;
    std::optional<std::int32_t> value;
    std::string error;
  } cases[] = {
      {"-2", {-2, 180}, -2, ""},
      {"180", {-2, 180}, 180, ""},
      {"+7", {0, 10}, 7, ""},
      {"-3", {-2, 180}, std::nullopt, "Error value must be in the range -2 to 180"},
      {"11", {1, 10}, std::nullopt, "Error value must be in the range 1 to 10"},
      {"", {1, 10}, std::nullopt, "Invalid number - make correction!"},
      {"-", {-2, 180}, std::nullopt, "Invalid number - make correction!"},
      {"1-2", {-2, 180}, std::nullopt, "Invalid number - make correction!"},
      {"2147483648", {0, 2000000000}, std::nullopt, "Invalid number - make correction!"},
      {"99999999999999999999", {0, 10}, std::nullopt, "Invalid number - make correction!"},
      {"-2147483648", {-2147483647 - 1, 0}, -2147483647 - 1, ""},
  };
  for (const auto& c : cases) {
    const Number_Check check = Check_Number(c.text, c.range);
    EXPECT_EQ(check.value, c.value) << c.text;
    EXPECT_EQ(check.error, c.error) << c.text;
  }
}

TEST(Console_Dialogs, The_Number_Box_Through_Its_Keys) {
  const struct {
    const char* what;
    // The range limits what is accepted and also how much can be typed. The maximum 2000000000 has
    // ten digits, so the eleventh character of "20000000001" is dropped and the number is
    // accepted.
    std::int32_t default_value, minimum, maximum;
    std::function<void(Test_Console&)> keys;
    std::int32_t result;
    // How many refusals are expected. Letters that cannot be typed, and steps stopped at a bound,
    // are silent.
    int tones;
  } cases[] = {
      {"-2 in -2..180", 160, -2, 180, [](Test_Console& c) { c.Type("-2").Press({"Enter"}); }, -2,
       0},
      {"an invalid number is refused, then corrected", 0, -2, 180,
       [](Test_Console& c) {
         // The lone minus is refused and the second Enter closes the message. End then moves to
         // the end without clearing, so the 1 is added to make -1.
         c.Type("-").Press({"Enter", "Enter", "End"}).Type("1").Press({"Enter"});
       },
       -1, 1},
      {"letters cannot be typed", 5, 0, 10, [](Test_Console& c) { c.Type("a7b").Press({"Enter"}); },
       7, 0},
      {"abandoned after typing: the default", 10, 1, 10,
       [](Test_Console& c) { c.Type("3").Press({"Escape"}); }, 10, 0},
      {"Cancel after a refused number: the default", 10, 1, 10,
       [](Test_Console& c) {
         // 0 lies below the minimum and is refused. Cancelling after that returns the default 10,
         // not the refused number.
         c.Type("0").Press({"Enter", "Enter", "M-c"});
       },
       10, 1},
      {"Up steps up", 5, 1, 10,
       [](Test_Console& c) {
         c.Press({"Up", "Up", "Enter"});
       },
       7, 0},
      {"Up stops at the maximum", 9, 1, 10,
       [](Test_Console& c) {
         // The first Up goes from 9 to 10 and the second has no effect, so stepping can never
         // leave the range.
         c.Press({"Up", "Up", "Enter"});
       },
       10, 0},
      {"Down stops at the minimum", 2, 1, 10,
       [](Test_Console& c) {
         c.Press({"Down", "Down", "Down", "Enter"});
       },
       1, 0},
      {"a spin from a number out of range goes into it", 0, 1, 10,
       [](Test_Console& c) {
         // One step down from 50 would be 49, still above the maximum, so the value goes to 10.
         // Stepping repairs the number before Enter, and there is no refusal and no tone.
         c.Type("50").Press({"Down", "Enter"});
       },
       10, 0},
      {"the field holds as many characters as the range needs", 0, 0, 2000000000,
       [](Test_Console& c) { c.Type("20000000001").Press({"Enter"}); }, 2000000000, 0},
  };
  for (const auto& c : cases) {
    Test_Console console;
    c.keys(console);
    Console_Dialogs dialogs(console);
    EXPECT_EQ(dialogs.Dialog_Input_Number("How many?", " Enter Number ", c.default_value, c.minimum,
                                          c.maximum),
              c.result)
        << c.what;
    EXPECT_EQ(console.Tones(), c.tones) << c.what;
    EXPECT_EQ(console.Keys_Left(), 0u) << c.what;
  }
}

TEST(Console_Dialogs, Ctrl_C_Ends_The_Program_And_Closes_The_Box) {
  Test_Console console;
  console.Type("abc").Press({"C-c"});
  Console_Dialogs dialogs(console);
  try {
    dialogs.Dialog_Input_Text("Name:", "", "", 20, false);
    // Reached only if Ctrl+C were treated as an ordinary way to close the box. The program's end
    // has to arrive as an exception instead.
    ADD_FAILURE() << "the dialog returned";
  } catch (const Program_End& end) {
    EXPECT_EQ(end.code, Console_Screen::Interrupted_Exit_Code);
  }
  // The box must be closed on the way out by exception too, not just on a normal return.
  EXPECT_EQ(console.Open_Windows(), 0);
}

TEST(Console_Screen, Writes_As_A_Pc_Screen_Does) {
  Test_Console console;
  // The colour codes take up no columns: "red" fills columns 1 to 3, so the second colour is
  // looked for at column 4.
  Door_Print_Line(console, "`@red`!cyan");
  EXPECT_EQ(console.Row_Text(1), "redcyan");
  EXPECT_EQ(console.At(1, 1).colour, (Screen_Colour{12, 0}));
  EXPECT_EQ(console.At(4, 1).colour, (Screen_Colour{11, 0}));
  EXPECT_EQ(console.Cursor(), (std::pair{1, 2}));

  // Column 80 wraps the next character to a new line; a line feed on the last row scrolls.
  Door_Goto(console, 75, 24);
  // From column 75 the letters a to f fill the row up to column 80. The g has to go to a new line,
  // and as row 24 is the last, everything moves up: the filled row becomes 23 and "gh" stands in
  // 24.
  console.Write("abcdefgh");
  EXPECT_EQ(console.Row_Text(23), std::string(74, ' ') + "abcdef");
  EXPECT_EQ(console.Row_Text(24), "gh");
  EXPECT_EQ(console.Row_Text(1), "") << "row 1 scrolled away";
  // The two backspaces move the cursor from column 3 to column 1 and erase nothing, so X replaces
  // the g and the h stays. The bell is counted and prints no character.
  console.Write("\b\bX\a");
  EXPECT_EQ(console.Row_Text(24), "Xh");
  EXPECT_EQ(console.Bells(), 1);
}

}  // namespace
}  // namespace murk
