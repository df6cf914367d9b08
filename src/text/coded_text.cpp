/*
 * Turns text with embedded colour, cursor and clear codes into calls on a Terminal, and builds the
 * small prompts and input routines on top of that. For output, backtick codes are first rewritten
 * as tilde codes, then the text is walked from left to right, with tilde_length telling where a
 * code ends. Write_Coded_Text either carries the codes out itself or hands code-free text back
 * unwritten, so its callers must write what it returns. Colours and cursor position live in the
 * terminal, where the prompts save and restore them.
 */
#include "text/coded_text.hpp"

#include "text/cp437.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The tilde code for a backtick code, or nullptr when the code is not a colour.
const char* colour_code(char code) {
  switch (code) {
    case '1':
      return "~C01";
    case '2':
      return "~C02";
    case '3':
      return "~C03";
    case '4':
      return "~C04";
    case '5':
      return "~C05";
    case '6':
      return "~C06";
    case '7':
      return "~C07";
    case '8':
      return "~C08";
    case '9':
      return "~C09";
    case '0':
      return "~C0A";
    case '!':
      return "~C0B";
    case '@':
      return "~C0C";
    case '#':
      return "~C0D";
    case '$':
      return "~C0E";
    case '%':
      return "~C0F";
    default:
      return nullptr;
  }
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length of the tilde code whose letter is `letter` (0 for an unknown letter).
std::size_t tilde_length(char letter) {
  // The length counts the tilde and the letter, so ~F takes one digit and ~C two. run_tilde_code
  // indexes the arguments by these same lengths, and a new code needs an entry in both switches.
  switch (upper(letter)) {
    case 'B':
    case 'F':
      return 3;
    case 'C':
    case 'X':
    case 'Y':
      return 4;
    case 'W':
    case 'Z':
      return 2;
    default:
      return 0;
  }
}

void set_colour_pair(Terminal& terminal, char b, char f) {
  int background = Hex_Digit_Value(b);
  int foreground = Hex_Digit_Value(f);
  // A background of 8 or more asks for blinking, which travels as 16 added to the foreground: ~C9E
  // gives background 1 and foreground 30, that is 14 blinking.
  if (background >= 8) {
    background -= 8;
    foreground += 16;
  }
  terminal.Foreground(foreground);
  terminal.Background(background);
}

void run_tilde_code(Terminal& terminal, std::string_view code) {
  switch (upper(code[1])) {
    case 'B':
      terminal.Background(Hex_Digit_Value(code[2]));
      break;
    case 'C':
      set_colour_pair(terminal, code[2], code[3]);
      break;
    case 'F':
      terminal.Foreground(Hex_Digit_Value(code[2]));
      break;
    case 'W':
      terminal.Clear_Screen();
      break;
    case 'X':
      terminal.Go_To(Text_To_Int(code.substr(2, 2)), terminal.Row());
      break;
    case 'Y':
      terminal.Go_To(terminal.Column(), Text_To_Int(code.substr(2, 2)));
      break;
    case 'Z':
      terminal.Clear_To_End_Of_Line();
      break;
    default:
      break;
  }
}

bool is_control(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20, so
  // accented letters would be lost without the cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::string without_controls(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (!is_control(c)) kept += c;
  return kept;
}

void write_pause_part(Terminal& terminal, int colour, std::string_view text) {
  terminal.Foreground(colour);
  terminal.Write(text);
}

}  // namespace

int Hex_Digit_Value(char c) {
  c = upper(c);
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string Expand_Backticks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      result += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;  // a backtick at the very end is dropped
    char code = upper(text[i + 1]);
    // With no match the index stays on the backtick, and the loop goes on with the next character
    // as ordinary input: ``5 drops the first backtick and still yields ~C05.
    if (const char* tilde = colour_code(code)) {
      result += tilde;
      ++i;
    } else if (code == 'B') {
      ++i;
    }
  }
  return Short(std::move(result));
}

std::string Write_Coded_Text(Terminal& terminal, std::string_view text) {
  // The temporary string without controls lives until the end of this statement, long enough for
  // the view that Expand_Backticks takes of it.
  std::string expanded =
      Expand_Backticks(terminal.Controls_Are_Commands() ? without_controls(text) : text);
  if (expanded.find('~') == std::string::npos) return expanded;
  std::string_view rest = expanded;
  std::string plain;
  auto write_plain = [&] {
    if (!plain.empty()) terminal.Write(plain);
    plain.clear();
  };
  while (!rest.empty()) {
    if (rest[0] != '~') {
      plain += rest[0];
      rest.remove_prefix(1);
      continue;
    }
    // Text gathered so far must go out before the code changes colour or position: in ab~F4cd, ab
    // keeps the old colour and cd gets colour 4.
    write_plain();
    if (rest.size() < 2) break;  // a tilde at the very end is dropped
    std::size_t length = tilde_length(rest[1]);
    if (length == 0) {
      rest.remove_prefix(1);  // the tilde alone goes; the next character stays as text
      continue;
    }
    if (rest.size() < length) break;  // a code cut short by the end of the text is dropped
    run_tilde_code(terminal, rest.substr(0, length));
    rest.remove_prefix(length);
  }
  write_plain();
  return std::string();
}

std::string Strip_Codes(std::string_view text) {
  std::string expanded = Expand_Backticks(text);
  std::string visible;
  std::string_view rest = expanded;
  while (!rest.empty()) {
    if (rest[0] != '~') {
      visible += rest[0];
      rest.remove_prefix(1);
      continue;
    }
    if (rest.size() < 2) break;
    std::size_t length = tilde_length(rest[1]);
    if (length == 0) {
      rest.remove_prefix(1);
      continue;
    }
    // The cut at 255 characters can split a code, so no more is removed than is left.
    rest.remove_prefix(std::min(length, rest.size()));
  }
  return visible;
}

std::string Shared_Text(std::string_view text) {
  // Controls are taken out before the scan; otherwise one between a tilde and its letter would
  // hide a code that appears once the control is removed.
  const std::string plain = Plain_Text(text);
  std::string kept;
  std::string_view rest = plain;
  while (!rest.empty()) {
    if (rest[0] != '~') {
      kept += rest[0];
      rest.remove_prefix(1);
      continue;
    }
    const std::size_t length = rest.size() < 2 ? 0 : tilde_length(rest[1]);
    const char letter = length == 0 ? '\0' : upper(rest[1]);
    const bool colour = letter == 'B' || letter == 'C' || letter == 'F';
    // A colour code keeps its place only with plain arguments: a tilde or a backtick among them
    // could start another code once the text is read again.
    if (colour && rest.size() >= length &&
        rest.substr(2, length - 2).find_first_of("~`") == std::string_view::npos) {
      kept += rest.substr(0, length);
      rest.remove_prefix(length);
    } else if (length == 0 || colour) {
      // In ~C~W the arguments hold a tilde, so only the first tilde goes, C stays as text and ~W
      // is met and removed on its own. A colour code cut short at the end also loses its tilde, so
      // text joined on later cannot complete it.
      rest.remove_prefix(1);  // the tilde alone goes, as it would when shown
    } else {
      rest.remove_prefix(std::min(length, rest.size()));  // a clear or a move, with its arguments
    }
  }
  return kept;
}

void Door_Print(Terminal& terminal, std::string_view text) {
  std::string rest = Write_Coded_Text(terminal, text);
  if (!rest.empty()) terminal.Write(rest);
}

void Door_Print_Line(Terminal& terminal, std::string_view text) {
  std::string rest = Write_Coded_Text(terminal, text);
  rest += "\r\n";
  terminal.Write(rest);
}

void Door_Print_Centred(Terminal& terminal, std::string_view text) {
  // Codes take up no columns, so only visible characters count. Twenty of them start at column 30,
  // and from 78 on the text starts at column 1.
  int length = static_cast<int>(Strip_Codes(text).size());
  terminal.Go_To(std::max(1, 40 - length / 2), terminal.Row());
  Door_Print_Line(terminal, text);
}

void Door_Blank_Lines(Terminal& terminal, int n) {
  for (int i = 0; i < n; ++i)
    terminal.Write(" \r\n");
}

void Door_Title(Terminal& terminal, std::string_view title) {
  terminal.Clear_Screen();
  Door_Blank_Lines(terminal, 1);
  Door_Print_Line(terminal, "  `$" + std::string(title));
  Door_Print_Line(terminal,
                  "`$  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
}

void Door_Echo_Choice(Terminal& terminal, char key) {
  Door_Print_Line(terminal, "  `$" + std::string(1, key));
  terminal.Door_Delay(1500);
}

void Door_Goto(Terminal& terminal, int x, int y) {
  terminal.Go_To(x, y);
}

void Door_Clear_Screen(Terminal& terminal) {
  terminal.Clear_Screen();
}

char Door_Read_Key(Terminal& terminal) {
  return upper(terminal.Read_Key());
}

char Door_Get_Choice(Terminal& terminal, std::string_view allowed) {
  for (;;) {
    char key = Door_Read_Key(terminal);
    // Keys arrive upper-cased, so a lower-case letter in allowed could never match.
    if (allowed.find(key) != std::string_view::npos) return key;
  }
}

bool Door_Yes_No(Terminal& terminal) {
  for (;;) {
    char key = Door_Read_Key(terminal);
    if (key == 'Y') return true;
    // Enter counting as no also lets the loop finish when Door::Read_Key answers Enter because the
    // connection is gone.
    if (key == 'N' || key == Key_Enter) return false;
  }
}

void Door_More(Terminal& terminal) {
  // Keys typed ahead would otherwise dismiss the prompt before it is read.
  while (terminal.Key_Waiting())
    terminal.Read_Key();
  int foreground = terminal.Current_Foreground();
  int background = terminal.Current_Background();
  int column = terminal.Column();
  int row = terminal.Row();
  terminal.Background(0);
  write_pause_part(terminal, 2, "  <");
  write_pause_part(terminal, 10, "MORE");
  write_pause_part(terminal, 2, ">");
  // Colours and cursor are put back before the wait, so the blanks written afterwards take the
  // earlier colours and start at the prompt's first column.
  terminal.Foreground(foreground);
  terminal.Background(background);
  terminal.Go_To(column, row);
  terminal.Redraw_Status_Line();
  terminal.Read_Key();
  while (terminal.Key_Waiting())
    terminal.Read_Key();
  terminal.Go_To(column, row);
  terminal.Write("            ");
  terminal.Go_To(column, row);
}

void Door_Input_Line(Terminal& terminal, std::string& text, int max, bool field) {
  // The default is not shown while typing. Only a field falls back to it when Enter comes on an
  // empty line; without field the text then stays empty.
  const std::string default_text = text;
  const int foreground = terminal.Current_Foreground();
  const int background = terminal.Current_Background();
  const int column = terminal.Column();
  const int row = terminal.Row();
  if (field) {
    terminal.Foreground(7);
    terminal.Background(background == 1 ? 0 : 1);
  }
  const std::string blanks(static_cast<std::size_t>(std::max(0, max)), ' ');
  const std::string backs(blanks.size(), '\b');
  terminal.Write(blanks);
  terminal.Go_To(column, row);
  text.clear();
  bool cleared = false;
  for (;;) {
    char key = terminal.Read_Key();
    if (key == Key_Enter) break;
    if (key == Key_Backspace) {
      if (!text.empty()) {
        text.pop_back();
        terminal.Write("\b \b");
      }
      continue;
    }
    // Control characters would reach other callers' terminals through what is stored.
    if (static_cast<unsigned char>(key) < 32 || key == '\x7f') continue;
    if (static_cast<int>(text.size()) >= max) continue;
    if (!cleared) {
      terminal.Write(blanks);
      terminal.Write(backs);
      cleared = true;
    }
    text += key;
    terminal.Write(std::string_view(&key, 1));
    // At most the last 200 characters are kept, even when max is larger.
    if (text.size() > 200) text.erase(0, 1);
  }
  if (field) {
    terminal.Foreground(15);
    terminal.Background(background);
    terminal.Go_To(column, row);
    if (text.empty()) text = default_text;
    terminal.Write(text);
    int end = column + static_cast<int>(text.size());
    // Blanks wipe the rest of the field's colour: at column 10 with max 20, five characters end at
    // 15 and 15 blanks follow.
    if (end < column + max)
      terminal.Write(std::string(static_cast<std::size_t>(column + max - end), ' '));
    terminal.Foreground(foreground);
  }
  terminal.Write("\r\n");
  terminal.Foreground(foreground);
  terminal.Background(background);
}

}  // namespace murk
