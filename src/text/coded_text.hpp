#pragma once

#include <string>
#include <string_view>

#include "text/terminal.hpp"

// Coded text: LORD's backtick colour codes and the module's own tilde codes (colours, clear
// screen, cursor moves, clear to end of line), and the small output and input helpers every
// screen is built from. All of it works on any Terminal: the door for a caller, the console for
// the sysop.
namespace murk {

// Backtick codes become tilde codes ("`5" -> "~C05"); "`B" is removed; any other backtick is
// dropped and the next character stays. The result is cut at 255 characters.
std::string Expand_Backticks(std::string_view text);
// Carries out the codes of the text on the terminal. Returns what is left for the caller to
// write: the whole (expanded) text when it holds no tilde code, otherwise nothing. A coded text is
// printable characters and codes: on a terminal where control characters are commands
// (Terminal::Controls_Are_Commands), those in the text (a name from LORD's file may hold line
// ends or escape sequences) are dropped, so only the terminal's own sequences reach it.
std::string Write_Coded_Text(Terminal& terminal, std::string_view text);
// The visible characters only.
std::string Strip_Codes(std::string_view text);
// Text that one caller leaves for others to read (gossip, and the name it goes under): colour
// codes are kept, the codes that clear the screen or a line or move the cursor are removed, and so
// is every tilde that starts no colour code; control characters and the bytes 0x80..0x9F are
// made plain (Plain_Text). Safe both as it stands and with its backtick codes taken out.
std::string Shared_Text(std::string_view text);
int Hex_Digit_Value(char c);

void Door_Print(Terminal& terminal, std::string_view text);
void Door_Print_Line(Terminal& terminal, std::string_view text = "");
void Door_Print_Centred(Terminal& terminal, std::string_view text);
// n lines holding a single blank each.
void Door_Blank_Lines(Terminal& terminal, int n);
void Door_Title(Terminal& terminal, std::string_view title);
void Door_Echo_Choice(Terminal& terminal, char key);
void Door_Goto(Terminal& terminal, int x, int y);
void Door_Clear_Screen(Terminal& terminal);

// One key, ASCII letters upper-cased.
char Door_Read_Key(Terminal& terminal);
// Reads keys until one of `allowed` (upper case) comes; nothing is echoed.
char Door_Get_Choice(Terminal& terminal, std::string_view allowed);
// Reads keys until Enter, N or Y; true only for Y. Nothing is echoed.
bool Door_Yes_No(Terminal& terminal);
// The pause prompt: "<MORE>", any key, and the prompt erased again.
void Door_More(Terminal& terminal);
// The line editor: `text` comes in as the default and goes out as what was typed.
void Door_Input_Line(Terminal& terminal, std::string& text, int max, bool field);

}  // namespace murk
