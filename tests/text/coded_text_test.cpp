/*
 * These tests run coded text through a real door on a scripted transport and compare what comes
 * out with fixed tables. Keys are queued first, the function under test writes to the door, and
 * the result is read either from the screen model or as the bytes sent. The screen can be read at
 * once, while the bytes need a flush, which output() does. The functions for numbers, dates and
 * paths are tested without a door, by their return values.
 */
#include "text/coded_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "platform/files.hpp"
#include "support/script_transport.hpp"
#include "text/door.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// A door on the script transport; the screen model shows what the caller would see.
struct Scripted_Door {
  explicit Scripted_Door(std::string_view keys = "", Door_Options options = {}) {
    auto transport = std::make_unique<test::Script_Transport>(keys);
    // The plain pointer is taken before the move, since the door owns the transport afterwards.
    script = transport.get();
    door = std::make_unique<Door>(std::move(transport), options);
  }
  const Screen_Model& screen() const { return door->Screen(); }
  std::string output() {
    // The door holds its output back until a flush. Without this, an empty result could mean text
    // still waiting and not that nothing was written.
    door->Flush();
    return script->Output();
  }

  // Not owned: it points into the door and is valid only as long as the door lives.
  test::Script_Transport* script;
  std::unique_ptr<Door> door;
};

// A backtick colour becomes ~C with background 0 and the colour as a hex digit, so `% gives ~C0F.
// An unknown letter loses only its backtick. The limit of 255 counts expanded text: 254 letters
// and the four characters of ~C05 make 258, so only the tilde is left of the code.
TEST(Coded_Text, Expand_Backticks) {
  const struct {
    std::string text, expanded;
  } cases[] = {
      {"`5word`%!", "~C05word~C0F!"},
      {"`1`9`0`!`@`#`$`%", "~C01~C09~C0A~C0B~C0C~C0D~C0E~C0F"},
      {"`bX`BY", "XY"},
      {"`zoo", "zoo"},
      {"end`", "end"},
      {"``5", "~C05"},  // the first backtick starts no code, the second does
      {std::string(254, 'a') + "`5", std::string(254, 'a') + "~"},  // cut at 255
  };
  for (const auto& c : cases)
    EXPECT_EQ(Expand_Backticks(c.text), c.expanded) << c.text;
}

// The codes differ in length: ~W and ~Z stand alone, ~F and ~B take one character, ~C, ~X and ~Y
// take two. ~Q is no code, so only its tilde goes, and a code cut off by the end of the text
// leaves nothing behind.
TEST(Coded_Text, Strip_Codes) {
  const struct {
    std::string text, visible;
  } cases[] = {
      {"a~Qb", "aQb"},  {"`5Hi`%!", "Hi!"},     {"~X10Go", "Go"}, {"~Y7!x", "x"},
      {"~W~Zok", "ok"}, {"~B4x~f9y", "xy"},     {"~C1Ez", "z"},   {"x~", "x"},
      {"x~C0", "x"},    {"`b`Bplain", "plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Strip_Codes(c.text), c.visible) << c.text;
}

TEST(Coded_Text, Codes_Move_The_Cursor_And_Consume_Their_Arguments) {
  const struct {
    std::string text;
    // Where the cursor ends, counted from 1. In "ab~X01c" the cursor goes back to column 1, the c
    // overwrites the a, and it stops at column 2.
    int column, row;
    std::string row_text;
  } cases[] = {
      {"~X10", 10, 1, ""},
      {"~X7!", 7, 1, ""},  // the mark is the code's second argument, not
                           // text
      {"~Y05ab", 3, 5, "ab"},
      {"ab~X01c", 2, 1, "cb"},
      {"a~Qb", 4, 1, "aQb"},
      {"ab~", 3, 1, "ab"},
      {"ab~X1", 3, 1, "ab"},  // cut short by the end: dropped
  };
  for (const auto& c : cases) {
    Scripted_Door d;
    Door_Print(*d.door, c.text);
    EXPECT_EQ(d.screen().Column(), c.column) << c.text;
    EXPECT_EQ(d.screen().Row(), c.row) << c.text;
    EXPECT_EQ(d.screen().Row_Text(c.row), c.row_text) << c.text;
  }
}

TEST(Coded_Text, Colour_Codes_Colour_The_Text) {
  Scripted_Door d;
  // The seven visible characters stand in columns 1 to 7: word in colour 5, the mark in 15, b in
  // 14 on 1, and k in 15 on 9.
  Door_Print(*d.door, "`5word`%!~C1Eb~C9Fk");
  EXPECT_EQ(d.screen().Row_Text(1), "word!bk");
  // At takes the column first and the row second.
  EXPECT_EQ(d.screen().At(1, 1).foreground, 5);
  EXPECT_EQ(d.screen().At(4, 1).foreground, 5);
  EXPECT_EQ(d.screen().At(5, 1).foreground, 15);
  EXPECT_EQ(d.screen().At(6, 1).foreground, 14);
  EXPECT_EQ(d.screen().At(6, 1).background, 1);
  // A background of 8..15 means blinking on background - 8.
  EXPECT_EQ(d.screen().At(7, 1).foreground, 15);
  // Background 9 is shown as 9 - 8 = 1 with blink set.
  EXPECT_EQ(d.screen().At(7, 1).background, 1);
  EXPECT_TRUE(d.screen().At(7, 1).blink);
  // The door reports blink as 16 added to the foreground, here 31, while the screen model keeps it
  // as a flag of its own.
  EXPECT_EQ(d.door->Current_Foreground(), 15 + 16);
}

// Text without a code is handed back unwritten, for the caller to send. Text with a code is
// written here and an empty string comes back, so a caller that writes the result never shows the
// text twice.
TEST(Coded_Text, Write_Coded_Text_Leaves_Plain_Text_To_The_Caller) {
  Scripted_Door d;
  EXPECT_EQ(Write_Coded_Text(*d.door, "plain"), "plain");
  EXPECT_EQ(d.output(), "");
  EXPECT_EQ(Write_Coded_Text(*d.door, "`5x"), "");
  EXPECT_EQ(d.screen().Row_Text(1), "x");
}

// Text from outside (a name from LORD's file, a caller's gossip) reaches the caller without its
// control characters, and the bytes 0x80..0x9F go out as letters: as the plain letter on a code
// page 437 stream (a raw 0x9B is CSI to an 8-bit terminal), as the letter itself in UTF-8.
TEST(Coded_Text, Control_Characters_In_A_Text_Never_Reach_The_Caller) {
  const struct {
    const char* what;
    // Some literals are split after \x9b because a hex escape takes in every hex digit that
    // follows, and the 2 or b would become part of it.
    std::string text;
    // The same byte 0x9B goes out as the plain letter c when this is false and as the two bytes C2
    // A2 when it is true. Of an escape sequence only the ESC is taken out, so its other characters
    // show as text.
    bool utf8;
    std::string sent;
  } cases[] = {
      {"escape sequences, line ends, Ctrl-Z", "Ev\x1b[2Jil\r\n\x1a!", false, "Ev[2Jil!"},
      {"a bell and DEL", "a\ab\x7f", false, "ab"},
      {"CSI of an 8-bit terminal on code page 437",
       "a\x9b"
       "2Jb",
       false, "ac2Jb"},
      {"accented letters on code page 437", "Caf\x82 J\x81rgen", false, "Cafe Jurgen"},
      {"the cent sign in UTF-8",
       "a\x9b"
       "b",
       true,
       "a\xc2\xa2"
       "b"},
      {"letters above 0x9F stay", "\xa4\xe1\xdb", false, "\xa4\xe1\xdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scripted_Door d("", {.utf8 = c.utf8});
    Door_Print(*d.door, c.text);
    EXPECT_EQ(d.output(), c.sent);
  }
}

// Gossip and the name it goes under: colours stay, nothing else in the text can clear the reader's
// screen or move the cursor, read as stored (backtick codes expanded) or as the listing shows it
// (each backtick taken out with the character after it).
TEST(Coded_Text, Shared_Text_Keeps_Colours_And_Nothing_Else) {
  const struct {
    // In "~~WW", taking out just the inner ~W would join the outer characters into a new ~W. The
    // result must hold no such code either, so only a W is left.
    std::string text, shared;
  } cases[] = {
      {"~W~Y03~X05FAKE SYSOP: re-enter password:", "FAKE SYSOP: re-enter password:"},
      {"~w~y03~x05~zlower case", "lower case"},
      {"`%Bright ~C0Cred ~F9blue ~B1back", "`%Bright ~C0Cred ~F9blue ~B1back"},
      {"~~WW", "W"},
      {"~Qtext~", "Qtext"},
      {"~X0", ""},
      {"Caf\x82\x1b[2J\r\n\x1a", "Cafe[2J"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shared_Text(c.text), c.shared) << c.text;

  // Most of these look harmless until a part is taken out. "~`xW" becomes ~W once the listing
  // drops the backtick and the x, so the text has to be clean in both readings.
  const std::string hostile[] = {
      "~W~Y03~X05FAKE SYSOP: re-enter password:",
      "`~W",
      "~`xW",
      "~C`~W",
      "~X`a5",
      "~F~W",
      "``~W",
      "~C~~Y03",
      "`~C0`~X05",
      "a\x1b[2J\2332J",  // \233 is 0x9B
  };
  for (const std::string& text : hostile) {
    std::string shown;  // as the listing shows a stored line
    const std::string shared = Shared_Text(text);
    // Copies the listing's way of reading: a backtick and the character after it are skipped. A
    // backtick at the very end only moves the index past the size, which ends the loop.
    for (std::size_t i = 0; i < shared.size(); ++i)
      if (shared[i] == '`')
        ++i;
      else
        shown += shared[i];
    for (const std::string& reading : {shared, shown}) {
      SCOPED_TRACE(::testing::PrintToString(text) + " read as " +
                   ::testing::PrintToString(reading));
      Scripted_Door d;
      // Puts known text on row 1 and the cursor on row 2. A clear would wipe the first and a
      // cursor move could change the second, so the two checks below notice either.
      Door_Print_Line(*d.door, "the listing so far");
      Door_Print(*d.door, reading);
      EXPECT_EQ(d.screen().Row_Text(1), "the listing so far");
      EXPECT_EQ(d.screen().Row(), 2);
      // Only colour sequences: ESC [ digits and semicolons m.
      const std::string sent = d.output().substr(std::string("the listing so far\r\n").size());
      for (std::size_t at = sent.find('\x1b'); at != std::string::npos;
           at = sent.find('\x1b', at + 1)) {
        // Begins behind the ESC and the bracket and stops at the first byte that is neither digit
        // nor semicolon, which must be m. If the output ends before that, the result is npos, and
        // it is tested before it is used as an index.
        const std::size_t end = sent.find_first_not_of("0123456789;", at + 2);
        EXPECT_TRUE(sent.compare(at, 2, "\x1b[") == 0 && end != std::string::npos &&
                    sent[end] == 'm')
            << ::testing::PrintToString(sent);
      }
    }
  }
}

TEST(Coded_Text, Blank_Lines) {
  Scripted_Door none;
  Door_Blank_Lines(*none.door, 0);
  EXPECT_EQ(none.output(), "");
  Scripted_Door two;
  Door_Blank_Lines(*two.door, 2);
  // A blank line is a space and a line end, not a line end alone.
  EXPECT_EQ(two.output(), " \r\n \r\n");
}

TEST(Coded_Text, Print_Centred) {
  const struct {
    std::string text;
    // The first column of the text: (80 - 5) / 2 = 37 blanks put Hello in column 38, and an odd
    // rest is rounded down. With 79 or 80 visible characters no blank is left.
    int column;
  } cases[] = {
      {"Hello", 38}, {"`%Hello~C0E", 38},  // only visible characters count
      {"Odd", 39},   {std::string(79, 'x'), 1}, {std::string(80, 'x'), 1},
  };
  for (const auto& c : cases) {
    Scripted_Door d;
    // Starts away from column 1 to show that centring does not depend on where the cursor was.
    d.door->Go_To(20, 3);
    Door_Print_Centred(*d.door, c.text);
    std::string row = d.screen().Row_Text(3);
    std::string visible = Strip_Codes(c.text);
    EXPECT_EQ(row, std::string(static_cast<std::size_t>(c.column - 1), ' ') + visible.substr(0, 80))
        << c.text;
    EXPECT_EQ(d.screen().Column(), 1);  // the line has ended
  }
}

// The title clears the screen first, so "old text" is gone. Row 1 stays empty, title and rule
// begin in column 3 of rows 2 and 3, and the cursor waits on row 4.
TEST(Coded_Text, Title) {
  Scripted_Door d;
  Door_Print(*d.door, "old text");
  Door_Title(*d.door, "The Lair");
  EXPECT_EQ(
      d.screen().Text(),
      "\n  The Lair\n  =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  EXPECT_EQ(d.screen().At(3, 2).foreground, 14);
  EXPECT_EQ(d.screen().At(3, 3).foreground, 14);
  EXPECT_EQ(d.screen().Row(), 4);
}

TEST(Coded_Text, Choices_And_Yes_No) {
  // The z is not among the choices and is passed over. The keys are lower case and the answers
  // come back in capitals.
  Scripted_Door choice("zxq");
  EXPECT_EQ(Door_Get_Choice(*choice.door, "QX"), 'X');
  EXPECT_EQ(Door_Get_Choice(*choice.door, "QX"), 'Q');
  EXPECT_EQ(choice.output(), "");  // nothing echoed

  // Enter counts as no. Keys that answer nothing, like the a and b of the last case, are skipped
  // until one does.
  const struct {
    std::string keys;
    bool yes;
  } cases[] = {{"y", true}, {"Y", true}, {"\r", false}, {"n", false}, {"abY", true}};
  for (const auto& c : cases) {
    Scripted_Door d(c.keys);
    EXPECT_EQ(Door_Yes_No(*d.door), c.yes) << c.keys;
  }
}

TEST(Coded_Text, More_Discards_Type_Ahead_And_Erases_Itself) {
  Scripted_Door d;
  // A colour the prompt does not use itself, so the check at the end can tell that it was put
  // back.
  d.door->Foreground(14);
  Door_Print(*d.door, "Hello");
  // The letters are there before the prompt and must be thrown away. The space comes during the
  // wait and answers it, and the z must stay for the next read.
  d.script->Type_Ahead("abc").Keys(" z");
  std::string row_while_waiting;
  // Zero is no valid column and not an expected colour, so the checks fail if the wait never calls
  // the function below.
  int column_while_waiting = 0, bracket_colour = 0, word_colour = 0;
  // The prompt is erased when Door_More returns, so it can be looked at only from inside the wait.
  // Hello ends in column 5 and two blanks follow, which puts the bracket in column 8 and the word
  // in column 9.
  d.script->On_Wait([&] {
    row_while_waiting = d.screen().Row_Text(1);
    column_while_waiting = d.screen().Column();
    bracket_colour = d.screen().At(8, 1).foreground;
    word_colour = d.screen().At(9, 1).foreground;
  });
  Door_More(*d.door);
  EXPECT_EQ(row_while_waiting, "Hello  <MORE>");
  EXPECT_EQ(column_while_waiting, 6);  // back at the start of the prompt
  EXPECT_EQ(bracket_colour, 2);
  EXPECT_EQ(word_colour, 10);
  EXPECT_EQ(d.screen().Row_Text(1), "Hello");
  EXPECT_EQ(d.screen().Column(), 6);
  EXPECT_EQ(d.door->Current_Foreground(), 14);
  EXPECT_EQ(d.door->Read_Key(), 'z');  // the type-ahead is gone, the answer taken
}

TEST(Coded_Text, Input_Line_Stops_At_Max) {
  // Five letters more than the limit of 75. They are dropped without ending the line: only the
  // Enter does that, and it moves the cursor to row 2.
  Scripted_Door d(std::string(80, 'a') + "\r");
  std::string text;
  Door_Input_Line(*d.door, text, 75, false);
  EXPECT_EQ(text, std::string(75, 'a'));
  EXPECT_EQ(d.screen().Row_Text(1), std::string(75, 'a'));
  EXPECT_EQ(d.screen().Row(), 2);
}

TEST(Coded_Text, Input_Line_Backspace_On_Empty_Line_Writes_Nothing) {
  // Two backspaces on the empty line, then two letters, one backspace and Enter. Only the third
  // backspace has something to erase.
  Scripted_Door d("\b\bab\b\r");
  std::string text = "ignored without a field";
  Door_Input_Line(*d.door, text, 10, false);
  EXPECT_EQ(text, "a");
  std::string out = d.output();
  // Counts the erasing sequence, back, blank, back. On an empty line it would wipe whatever stands
  // before the input.
  std::size_t erasures = 0;
  for (std::size_t at = out.find("\b \b"); at != std::string::npos; at = out.find("\b \b", at + 1))
    ++erasures;
  EXPECT_EQ(erasures, 1u);
  EXPECT_EQ(d.screen().Row_Text(1), "a");
}

TEST(Coded_Text, Input_Line_Field_Keeps_The_Default_When_Nothing_Is_Typed) {
  const struct {
    // The first typed letter replaces the default as a whole, so Al does not become Alb. A letter
    // that is erased again counts as nothing typed, and Bob comes back.
    std::string keys, result;
  } cases[] = {{"\r", "Bob"}, {"Al\r", "Al"}, {"x\b\r", "Bob"}};
  for (const auto& c : cases) {
    Scripted_Door d(c.keys);
    d.door->Go_To(5, 2);
    int field_background = -1;
    d.script->On_Wait([&] {
      // Only the first wait is kept, with -1 meaning that none has been seen. The cell is the
      // first one of the field.
      if (field_background < 0) field_background = d.screen().At(5, 2).background;
    });
    std::string text = "Bob";
    Door_Input_Line(*d.door, text, 8, true);
    EXPECT_EQ(field_background, 1);  // blue while typing
    EXPECT_EQ(text, c.result) << c.keys;
    // The field began in column 5, so four blanks stand before the entry.
    EXPECT_EQ(d.screen().Row_Text(2), "    " + c.result) << c.keys;
    EXPECT_EQ(d.screen().At(5, 2).foreground, 15);
    EXPECT_EQ(d.screen().At(5, 2).background, 0);  // the entry is shown on the colours before
    EXPECT_EQ(d.door->Current_Background(), 0);
  }
}

// The result is the change to apply, not the new amount. Taking 150 from 100 would pass the floor
// and gives 0, not the 100 that are there. Adding 20 to 31990 is cut to the 10 that reach the
// limit, and an amount already above it gives a negative change: 32000 - 32500 = -500.
TEST(Numbers, Bounded_Change) {
  const struct {
    std::int32_t current, amount, limit, floor;
    int mode;
    std::int32_t result;
  } cases[] = {
      {100, 150, Max_Gold, 0, Take_Away, 0},
      {100, 50, Max_Gold, 0, Take_Away, 50},
      {0, 50, Max_Gold, 0, Take_Away, 0},
      {100, -30, Max_Gold, 0, Take_Away, -30},
      {31990, 20, 32000, 0, Add_Capped, 10},
      {32500, 20, 32000, 0, Add_Capped, -500},
      {32000, 20, 32000, 0, Add_Capped, 0},
      {Max_Gold - 10, 2000000000, Max_Gold, 0, Add_Capped, 10},  // the sum would overflow
      {5, 7, 3, 0, 0, 7},                                        // no mode: unchanged
  };
  for (const auto& c : cases)
    EXPECT_EQ(Bounded_Change(c.current, c.amount, c.limit, c.floor, c.mode), c.result)
        << c.current << " " << c.amount << " mode " << c.mode;
}

// Commas are placed by counting digits without the sign, so -123 gets none. The smallest value is
// in the list because its positive counterpart does not fit in 32 bits, and simply negating it
// would overflow.
TEST(Numbers, Format_Commas) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234, "1,234"},
      {1000000, "1,000,000"},
      {-123, "-123"},
      {-1234, "-1,234"},
      {-1234567, "-1,234,567"},
      {std::numeric_limits<std::int32_t>::min(), "-2,147,483,648"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format_Commas(c.value), c.text);
}

// Reads a sign and then digits up to the first character that does not belong, and gives 0 when
// there are none. The range is tested before a digit is added: 214748364 followed by 8 would be
// one too large, while the negative side can still hold it.
TEST(Numbers, Text_To_Int) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42abc", 42},
      {"", 0},
      {"x", 0},
      {"-17", -17},
      {"+5", 5},
      {"-", 0},
      {"12 34", 12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", 214748364},  // the digit that does not fit ends the number
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text_To_Int(c.text), c.value) << c.text;
}

// The hour is filled up to two places with a blank, minutes and seconds with a zero. Hour 13
// becomes 1 and 23 becomes 11.
TEST(Numbers, Time_And_Date_Text) {
  const struct {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {0, 7, 9, " 0:07:09 am"},  {9, 5, 3, " 9:05:03 am"},    {12, 0, 0, "12:00:00 am"},
      {13, 0, 0, " 1:00:00 pm"}, {23, 59, 59, "11:59:59 pm"},
  };
  for (const auto& c : cases) {
    Date_Time now;
    now.hour = c.hour;
    now.minute = c.minute;
    now.second = c.second;
    EXPECT_EQ(Time_Text(now), c.text);
  }
  // The weekday is worked out from the date: the last four fields are zero here and name no day.
  EXPECT_EQ(Date_Text(Date_Time{2003, 1, 5, 0, 0, 0, 0}), "Sunday January 5, 2003");
  EXPECT_EQ(Date_Text(Date_Time{2026, 12, 19, 6, 0, 0, 0}), "Saturday December 19, 2026");
}

TEST(Numbers, Paths_And_Justification) {
  // A separator would change the meaning of both: "C:" is the current directory of that drive and
  // not its root, and an empty path would become the root.
  EXPECT_EQ(Add_Backslash("C:"), "C:");
  EXPECT_EQ(Add_Backslash(""), "");
  // The system's own separator is appended: '/' on POSIX, '\' on Windows.
  EXPECT_EQ(Add_Backslash("/bbs/lord"), std::string("/bbs/lord") + Path_Separator);
  EXPECT_EQ(Add_Backslash("C:\\LORD"), std::string("C:\\LORD") + Path_Separator);
  EXPECT_EQ(Add_Backslash("/bbs/lord/"), "/bbs/lord/");
  EXPECT_EQ(Add_Backslash("C:\\LORD\\"), "C:\\LORD\\");
  EXPECT_EQ(Drop_Backslash("/bbs/lord/"), "/bbs/lord");
  EXPECT_EQ(Right_Justify("7", 3, '0'), "007");
  EXPECT_EQ(Left_Justify("ab", 4, '.'), "ab..");
  // A text longer than the width is cut at its end, even when it is justified to the right.
  EXPECT_EQ(Right_Justify("abcdef", 3, ' '), "abc");
}

// The value is multiplied before it is divided: 10 * 15 / 100 is 1.5, cut to 1 and rounded to 2. A
// half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and cutting goes towards zero
// for negative values too.
TEST(Numbers, Rounding) {
  const struct {
    std::int64_t value, numerator, denominator, cut, even;
  } cases[] = {
      {5, 1, 2, 2, 2},     {7, 1, 2, 3, 4},     {-5, 1, 2, -2, -2}, {-7, 1, 2, -3, -4},
      {10, 15, 100, 1, 2}, {30, 15, 100, 4, 4}, {11, 1, 3, 3, 4},   {-11, 1, 3, -3, -4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cut_Fraction(c.value, c.numerator, c.denominator), c.cut) << c.value;
    EXPECT_EQ(Round_Half_Even(c.value, c.numerator, c.denominator), c.even) << c.value;
  }
}

}  // namespace
}  // namespace murk
