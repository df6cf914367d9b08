#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/read_back.hpp"
#include "support/vterm_screen.hpp"

// Golden screens: a screen as a caller's terminal shows it, characters and colours, kept in
// tests/fixtures/golden/<name>.txt and compared row by row.
//
// The file holds the rows of the screen (25 of a caller's, 24 of the local console's), each
// followed by its colour line:
//
//     Lair Menu: ([Options: ACG])
//   | 10:13 15:1 11:1 10:9 14:3 11:1 15:1
//
// The text row is the row's characters (UTF-8, code page 437 glyphs as the terminal shows them)
// with trailing blanks stripped. The colour line is "|" and then the row's colours from column 1,
// run-length coded: one " <fg>:<count>" per run of cells in the same colour, where <fg> is the PC
// colour number 0..15 of the foreground (the backtick codes `1..`9, `0, `!, `@, `#, `$, `% are
// 1..15: 10 is `0, 11 `!, 12 `@, 13 `#, 14 `$, 15 `%), written "<fg>/<bg>" when the background is
// not black and followed by "b" when blinking (" 15/1b:4"). What the caller cannot see is left
// out: blanks on black join the run on black before them (at the start of the row, the one after
// them), and blanks on black at the end of the row are not listed, so a row of blanks has the
// colour line "|". A wrong colour code in a screen's text therefore changes a colour line and
// fails the comparison.
//
// A libvterm screen (Vterm_Screen) is compared as it is; a tmux screen through Golden_Of(its text,
// its colours). Run the tests with MURK_UPDATE_GOLDEN=1 in the environment to write the files from
// what the screens show instead (then read them before committing them).
namespace murk::test {

// A screen as a golden file sees it, whichever terminal showed it: each row's text and, for each
// of its cells, the colour and whether it shows a character.
struct Golden_Screen {
  struct Cell {
    Vterm_Screen::Colour colour;
    bool blank = true;
  };
  std::vector<std::string> rows;         // the text of each row, trailing blanks stripped
  std::vector<std::vector<Cell>> cells;  // each row's cells, from column 1
};

Golden_Screen Golden_Of(const Vterm_Screen& screen);
// A screen given as text and colours (as Tmux_Session's Screen and Screen_Colours give them): its
// rows, UTF-8, each ended by '\n'; and one line per row of runs "foreground/background*count".
Golden_Screen Golden_Of(std::string_view text, std::string_view colour_runs);

// The screen as the golden file holds it: every row and its colour line, each ended by '\n'.
std::string Golden_Text(const Golden_Screen& screen);

// Compares the screen with tests/fixtures/golden/<name>.txt and fails the test with the rows
// whose text or colours differ. With MURK_UPDATE_GOLDEN=1 it writes the file.
void Expect_Screen_Matches_Golden(const Golden_Screen& screen, const std::string& name);
inline void Expect_Screen_Matches_Golden(const Vterm_Screen& screen, const std::string& name) {
  Expect_Screen_Matches_Golden(Golden_Of(screen), name);
}

// The screens a caller saw of a door's output, for a golden of a whole way through an event:
// the screen as it stood whenever something on it that no screen kept so far shows was about to
// go: just before a row scrolls off the top or is erased, while a MORE prompt waits (it is
// written over once answered; `key_waits` are how much of the output had been written at each
// wait for a key, in order), and at the end. So every character shown, in its colour, is on one of
// the screens, and each screen shows something the one before did not. Text that scrolls off by
// running past the last column of the last row fails the test. Not seen: text written over by
// moving the cursor back onto it.
std::vector<Golden_Screen> Screens_Seen(std::string_view output,
                                        const std::vector<std::size_t>& key_waits);

// Compares the screens with tests/fixtures/golden/<name>.txt, which holds them in order, each as
// above under a line "== screen <n>", and fails the test with the screens and rows that differ.
// With MURK_UPDATE_GOLDEN=1 it writes the file.
void Expect_Screens_Match_Golden(const std::vector<Golden_Screen>& screens,
                                 const std::string& name);

}  // namespace murk::test
