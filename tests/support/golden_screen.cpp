/*
 * Turns terminal screens into rows of text with run-length colour lines and compares them with
 * golden files, or writes those files when MURK_UPDATE_GOLDEN is 1. Screens enter through
 * Golden_Of, and Golden_Text gives the form that both the files and the comparison use. For a
 * whole run, Screens_Seen feeds the output in slices to a Screen_Watch, which keeps a copy before
 * rows not yet kept scroll off or are erased. Differences are reported as non-fatal test failures
 * listing the rows concerned.
 */
#include "support/golden_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace murk::test {
namespace {

// Neighbouring cells that share one entry of a colour line.
struct Run {
  Vterm_Screen::Colour colour;
  int cells = 0;
};

// The leading blank separates the entries. Three cells of foreground 14 on background 4 give "
// 14/4:3"; on background 0 the same cells give " 14:3".
std::string Run_Text(const Run& run) {
  std::string text = " " + std::to_string(run.colour.foreground);
  if (run.colour.background != 0) text += "/" + std::to_string(run.colour.background);
  if (run.colour.blink) text += "b";
  return text + ":" + std::to_string(run.cells);
}

// Blanks on black are counted but not written until a cell the caller can see follows, which is
// why those at the end of a row drop out. Two such blanks, three cells of colour 10, one more
// blank and two cells of colour 12 give "| 10:6 12:2".
std::string Colour_Line(const std::vector<Golden_Screen::Cell>& cells) {
  std::vector<Run> runs;
  // Blanks on black since the last cell the caller can see, and the colour of the first of them.
  int unseen = 0;
  Vterm_Screen::Colour unseen_colour;
  for (const Golden_Screen::Cell& cell : cells) {
    const Vterm_Screen::Colour& colour = cell.colour;
    if (cell.blank && colour.background == 0) {
      if (unseen++ == 0) unseen_colour = colour;
      continue;
    }
    // The blanks go with a run on black: before the first run, with the cell after them.
    if (unseen > 0) {
      // Blanks that follow a run with a background, or that open the row before a cell with one,
      // have no run on black to join. They become a run of their own in the first blank's colour.
      if (!runs.empty() && runs.back().colour.background == 0)
        runs.back().cells += unseen;
      else if (runs.empty() && colour.background == 0)
        runs.push_back({colour, unseen});
      else
        runs.push_back({unseen_colour, unseen});
      unseen = 0;
    }
    if (!runs.empty() && runs.back().colour == colour)
      ++runs.back().cells;
    else
      runs.push_back({colour, 1});
  }
  std::string line = "|";
  for (const Run& run : runs)
    line += Run_Text(run);
  return line;
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives three
// lines.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace

Golden_Screen Golden_Of(const Vterm_Screen& screen) {
  Golden_Screen golden;
  // The terminal counts rows and columns from 1, while the vectors filled here count from 0.
  for (int row = 1; row <= Vterm_Screen::Rows; ++row) {
    golden.rows.push_back(screen.Row_Text(row));
    std::vector<Golden_Screen::Cell>& cells = golden.cells.emplace_back();
    for (int column = 1; column <= Vterm_Screen::Columns; ++column)
      cells.push_back({screen.Colour_At(row, column), screen.Blank_At(row, column)});
  }
  return golden;
}

Golden_Screen Golden_Of(std::string_view text, std::string_view colour_runs) {
  Golden_Screen golden;
  const std::vector<std::string> rows = Lines_Of(std::string(text));
  const std::vector<std::string> colours = Lines_Of(std::string(colour_runs));
  // Text and colours are paired by row number. If one list is shorter, its rows are taken as
  // empty, so neither side's extra rows are lost.
  for (std::size_t row = 0; row < std::max(rows.size(), colours.size()); ++row) {
    const std::string line = row < rows.size() ? rows[row] : std::string();
    std::vector<Golden_Screen::Cell>& cells = golden.cells.emplace_back();
    std::istringstream runs(row < colours.size() ? colours[row] : std::string());
    for (std::string run; runs >> run;) {
      Golden_Screen::Cell cell;
      char slash = 0, star = 0;
      int count = 0;
      std::istringstream parts(run);
      // A run such as "7/0*80" adds 80 cells of foreground 7 on background 0. A run that lacks a
      // number or has another separator throws.
      if (!(parts >> cell.colour.foreground >> slash >> cell.colour.background >> star >> count) ||
          slash != '/' || star != '*')
        throw std::invalid_argument("not a colour run: \"" + run + "\"");
      cells.insert(cells.end(), static_cast<std::size_t>(count), cell);
    }
    // The text's characters, one a cell (a UTF-8 character takes one cell).
    std::size_t cell = 0;
    for (std::size_t at = 0; at < line.size(); ++cell) {
      std::size_t end = at + 1;
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte character such as C3
      // A9 advances the cell by one.
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        ++end;
      // Text that goes on past the colour runs gets cells with the default colour. Cells past the
      // end of the text keep blank at its default, true.
      if (cell >= cells.size()) cells.resize(cell + 1);
      cells[cell].blank = line.compare(at, end - at, " ") == 0;
      at = end;
    }
    std::string stripped = line;
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    stripped.erase(stripped.find_last_not_of(' ') + 1);
    golden.rows.push_back(stripped);
  }
  return golden;
}

// Needs as many entries in cells as in rows; both Golden_Of functions add one to each for every
// row.
std::string Golden_Text(const Golden_Screen& screen) {
  std::string text;
  for (std::size_t row = 0; row < screen.rows.size(); ++row)
    text += screen.rows[row] + "\n" + Colour_Line(screen.cells[row]) + "\n";
  return text;
}

namespace {

std::filesystem::path Golden_Path(const std::string& name) {
  return std::filesystem::path(MURK_SOURCE_DIR) / "tests" / "fixtures" / "golden" / (name + ".txt");
}

// The golden file's lines; none when the file was written (MURK_UPDATE_GOLDEN=1) or is missing,
// which fails the test.
std::optional<std::vector<std::string>> Golden_Lines(const std::string& name,
                                                     const std::string& actual_text) {
  const std::filesystem::path path = Golden_Path(name);
  const char* update = std::getenv("MURK_UPDATE_GOLDEN");
  // Update mode returns no lines, so the callers skip the comparison, and the test fails here just
  // when the write does.
  if (update != nullptr && std::string_view(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as '\n' on Windows too, so the file's bytes are the same on both
    // platforms.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual_text;
    if (!out) ADD_FAILURE() << "cannot write golden file " << path;
    std::cout << "[ golden   ] wrote " << path.string() << "\n";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden file " << path
                  << " (run with MURK_UPDATE_GOLDEN=1 to write it); the screens were:\n"
                  << actual_text;
    return std::nullopt;
  }
  std::stringstream content;
  content << in.rdbuf();
  return Lines_Of(content.str());
}

// The rows of one screen (a row's text, then its colour line) that differ, for a failure message.
std::string Differing_Rows(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual) {
  // A line past the end reads as empty, so screens of different heights can still be compared.
  auto line = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? lines[at] : std::string();
  };
  std::string report;
  // Two lines make one row. Rounding up keeps an unpaired last line in the comparison: 5 lines
  // count as 3 rows.
  const std::size_t rows = (std::max(expected.size(), actual.size()) + 1) / 2;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string want = line(expected, 2 * row), want_colours = line(expected, 2 * row + 1);
    const std::string got = line(actual, 2 * row), got_colours = line(actual, 2 * row + 1);
    if (want == got && want_colours == got_colours) continue;
    report += "  row " + std::to_string(row + 1) + "\n    expected |" + want + "|\n             " +
              want_colours + "\n    actual   |" + got + "|\n             " + got_colours + "\n";
  }
  return report;
}

// Written by Expect_Screens_Match_Golden and looked for by Screens_Of, so a change here makes
// existing files of several screens unreadable until they are written again.
constexpr std::string_view Screen_Header = "== screen ";

// The screens of a golden file of several, each without its header line.
std::vector<std::vector<std::string>> Screens_Of(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> screens;
  for (const std::string& line : lines) {
    // Lines ahead of the first header belong to no screen and are dropped.
    if (line.starts_with(Screen_Header))
      screens.emplace_back();
    else if (!screens.empty())
      screens.back().push_back(line);
  }
  return screens;
}

// One row of a screen as a golden file holds it.
struct Golden_Row {
  std::string text;
  // Holds at least "|". A row of spaces on a coloured background lists a run here, so it does not
  // count as Blank although its text is empty.
  std::string colours;
  // Both fields must agree, so the same words in another colour count as something new to keep.
  bool operator==(const Golden_Row&) const = default;
  // Nothing the caller can see.
  bool Blank() const { return text.empty() && colours == "|"; }
};

Golden_Row Row_Of(const Vterm_Screen& screen, int row) {
  std::vector<Golden_Screen::Cell> cells;
  for (int column = 1; column <= Vterm_Screen::Columns; ++column)
    cells.push_back({screen.Colour_At(row, column), screen.Blank_At(row, column)});
  return {screen.Row_Text(row), Colour_Line(cells)};
}

// Feeds a door's output to a terminal and keeps the screens a caller saw (see Screens_Seen).
class Screen_Watch {
 public:
  std::vector<Golden_Screen> screens;

  // Feeds the bytes, keeping the screen before every step that takes away rows not yet kept.
  void Feed(std::string_view bytes) {
    // The bytes are cut at line feeds and escapes, because these can take rows away and the screen
    // has to be looked at before the terminal gets them.
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t step = bytes.find_first_of("\n\x1b", at);
      if (step == std::string_view::npos) {
        Feed_Plain(bytes.substr(at));
        return;
      }
      // The text before the cut goes in first, so that the rows and the cursor are up to date when
      // the decision to keep is made.
      Feed_Plain(bytes.substr(at, step - at));
      std::size_t end = step + 1;
      if (bytes[step] == '\n')
        Line_Feed_Coming();
      else
        end = Before_Escape(bytes, step);
      Feed_Plain(bytes.substr(step, end - step));
      at = end;
    }
  }

  // The MORE prompt is written over once answered: kept while it waits.
  void Keep_If_More_Prompt() {
    // Looks just at the cursor's row, so an old prompt higher up does not count as waiting.
    if (screen_.Row_Text(screen_.Cursor().row).find("<MORE>") != std::string::npos) Keep_If_New();
  }

  // Keeps the screen when it shows anything not on a screen kept already.
  void Keep_If_New() {
    // One unseen row is enough, and the whole screen is kept once.
    for (int row = 1; row <= Vterm_Screen::Rows; ++row)
      if (!Seen(row)) return Keep();
  }

 private:
  void Feed_Plain(std::string_view bytes) {
    if (bytes.empty()) return;
    screen_.Feed(bytes);
    // Line_Feed_Coming counts a scroll before its line feed is fed, so the two counts agree unless
    // text itself pushed a row off. Taking over the terminal's count afterwards reports each
    // overrun once.
    if (screen_.Rows_Scrolled_Off() != scrolls_expected_) {
      ADD_FAILURE() << "text ran past the last column of the last row, and a row scrolled off "
                       "that no screen shows";
      scrolls_expected_ = screen_.Rows_Scrolled_Off();
    }
  }

  // An escape sequence that erases rows of the screen; returns where it ends.
  std::size_t Before_Escape(std::string_view bytes, std::size_t step) {
    // Other escapes are cut right after the ESC byte; what follows is fed as ordinary text on the
    // next turn.
    if (step + 1 >= bytes.size() || bytes[step + 1] != '[') return step + 1;
    std::size_t final = step + 2;
    // A control sequence ends at its first byte from 0x40 to 0x7e. In "\x1b[2J" that is the J, and
    // the parameter is "2".
    while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7e))
      ++final;
    if (final >= bytes.size()) return bytes.size();
    const std::string_view parameter = bytes.substr(step + 2, final - step - 2);
    const int cursor_row = screen_.Cursor().row;
    // This empty range stays for sequences other than K and J, such as colour changes, so the loop
    // below does nothing for them.
    int first = 0, last = -1;  // the rows wiped
    // The cursor's whole row is checked whatever the parameter, so erasing part of a row can also
    // cause a screen to be kept.
    if (bytes[final] == 'K') {
      first = last = cursor_row;
    } else if (bytes[final] == 'J') {
      // With the cursor on row 10, parameter 1 covers rows 1 to 10, 2 and 3 cover the whole
      // screen, and no parameter covers row 10 to the last.
      first = parameter == "1" || parameter == "2" || parameter == "3" ? 1 : cursor_row;
      last = parameter == "1" ? cursor_row : Vterm_Screen::Rows;
    }
    for (int row = first; row <= last; ++row)
      if (!Seen(row)) {
        Keep();
        break;
      }
    return final + 1;
  }

  // A line feed on the last row scrolls the top row off.
  void Line_Feed_Coming() {
    // On a higher row the line feed just moves the cursor down, and nothing is lost.
    if (screen_.Cursor().row != Vterm_Screen::Rows) return;
    if (!Seen(1)) Keep();
    // Counted before the line feed is fed, since Feed_Plain compares the counts right after
    // feeding it.
    ++scrolls_expected_;
  }

  // The row shows what a kept screen showed there, allowing for the rows scrolled off since, or
  // nothing.
  bool Seen(int row) const {
    const Golden_Row now = Row_Of(screen_, row);
    if (now.Blank()) return true;
    // Finds where this row stood on the kept screen. If that was kept after 3 scrolls and there
    // have been 5 now, row 4 gives index 5, which was row 6 then.
    const std::size_t then =
        static_cast<std::size_t>(row - 1 + screen_.Rows_Scrolled_Off() - scrolled_at_kept_);
    // An index past the end means the row came in from below since, or that no screen has been
    // kept yet; both count as unseen.
    return then < kept_.size() && kept_[then] == now;
  }

  // The stored screen, its rows and the scroll count must change together, because Seen relies on
  // the last two describing the same moment.
  void Keep() {
    screens.push_back(Golden_Of(screen_));
    kept_.clear();
    for (int row = 1; row <= Vterm_Screen::Rows; ++row)
      kept_.push_back(Row_Of(screen_, row));
    scrolled_at_kept_ = screen_.Rows_Scrolled_Off();
  }

  Vterm_Screen screen_;
  std::vector<Golden_Row> kept_;  // the rows of the last screen kept
  int scrolled_at_kept_ = 0;
  // Scrolls foretold from line feeds on the last row.
  int scrolls_expected_ = 0;
};

}  // namespace

void Expect_Screen_Matches_Golden(const Golden_Screen& screen, const std::string& name) {
  const std::string actual_text = Golden_Text(screen);
  const std::optional<std::vector<std::string>> expected = Golden_Lines(name, actual_text);
  // The comparison goes by lines, so a final newline lacking in the file makes no difference.
  if (!expected || *expected == Lines_Of(actual_text)) return;
  ADD_FAILURE() << "screen differs from golden file " << Golden_Path(name).string() << ":\n"
                << Differing_Rows(*expected, Lines_Of(actual_text)) << "the whole screen:\n"
                << actual_text;
}

std::vector<Golden_Screen> Screens_Seen(std::string_view output,
                                        const std::vector<std::size_t>& key_waits) {
  Screen_Watch watch;
  std::size_t fed = 0;
  // The waits are offsets into the output and must not decrease or pass its end. Waits of 100 and
  // 250 in 400 bytes feed 100, 150 and then the last 150 bytes, with a look for a MORE prompt
  // after the first two.
  for (const std::size_t wait : key_waits) {
    watch.Feed(output.substr(fed, wait - fed));
    fed = wait;
    watch.Keep_If_More_Prompt();
  }
  watch.Feed(output.substr(fed));
  // Whatever the last kept screen does not show would otherwise be lost at the end of the output.
  watch.Keep_If_New();
  // A member is not moved on return by itself, so the explicit move avoids copying the screens.
  return std::move(watch.screens);
}

void Expect_Screens_Match_Golden(const std::vector<Golden_Screen>& screens,
                                 const std::string& name) {
  std::string actual_text;
  for (std::size_t i = 0; i < screens.size(); ++i)
    actual_text +=
        std::string(Screen_Header) + std::to_string(i + 1) + "\n" + Golden_Text(screens[i]);
  const std::optional<std::vector<std::string>> expected_lines = Golden_Lines(name, actual_text);
  if (!expected_lines || *expected_lines == Lines_Of(actual_text)) return;
  const std::vector<std::vector<std::string>> expected = Screens_Of(*expected_lines);
  const std::vector<std::vector<std::string>> actual = Screens_Of(Lines_Of(actual_text));
  std::string report = "screens differ from golden file " + Golden_Path(name).string() + ":\n";
  if (expected.size() != actual.size())
    report += "  the golden holds " + std::to_string(expected.size()) +
              " screens, the run showed " + std::to_string(actual.size()) + "\n";
  // Runs to the longer list. A screen that one side lacks is compared with no lines, so its rows
  // that are not blank appear in the report.
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::vector<std::string> none;
    const std::string rows = Differing_Rows(i < expected.size() ? expected[i] : none,
                                            i < actual.size() ? actual[i] : none);
    if (!rows.empty()) report += "screen " + std::to_string(i + 1) + ":\n" + rows;
  }
  report += "the screens of the run:\n" + actual_text;
  ADD_FAILURE() << report;
}

}  // namespace murk::test
