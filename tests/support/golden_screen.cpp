/*
 * Turns a screen into text that can be stored and compared: two lines for each row, its characters
 * and then its colours as run lengths. A Golden_Screen comes either from a live terminal or from
 * hand-written text and colour runs, and both go through Golden_Text. The comparison works on that
 * text, so colour differences that Colour_Line leaves out, such as the foreground of trailing
 * blanks on black, cannot fail a test.
 */
#include "support/golden_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace murk::test {
namespace {

struct Run {
  Vterm_Screen::Colour colour;
  int cells = 0;
};

// Background 0 and steady text are left unwritten: 12 blinking cells of 15 on 1 give " 15/1b:12",
// while 80 plain cells of 7 on black give " 7:80".
std::string Run_Text(const Run& run) {
  std::string text = " " + std::to_string(run.colour.foreground);
  if (run.colour.background != 0) text += "/" + std::to_string(run.colour.background);
  if (run.colour.blink) text += "b";
  return text + ":" + std::to_string(run.cells);
}

// Blanks on black are held back until a visible cell follows, so those at the end of a row are
// dropped and an empty row gives just "|". Three blanks, five cells of 7, two blanks and four
// cells of 12, all on black, give "| 7:10 12:4": the first blanks join the 7s after them, the
// later ones the 7s before them. A blank on a coloured background counts as visible.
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
  for (int row = 1; row <= Vterm_Screen::Rows; ++row) {
    golden.rows.push_back(screen.Row_Text(row));
    std::vector<Golden_Screen::Cell>& cells = golden.cells.emplace_back();
    for (int column = 1; column <= Vterm_Screen::Columns; ++column)
      cells.push_back({screen.Colour_At(row, column), screen.Blank_At(row, column)});
  }
  return golden;
}

// Here a run is written foreground/background*count, as in "7/0*10", with the background required
// and no way to ask for blink; this is not the notation of the golden files. The shorter of the
// two inputs is padded with empty lines, and a malformed run throws.
Golden_Screen Golden_Of(std::string_view text, std::string_view colour_runs) {
  Golden_Screen golden;
  const std::vector<std::string> rows = Lines_Of(std::string(text));
  const std::vector<std::string> colours = Lines_Of(std::string(colour_runs));
  for (std::size_t row = 0; row < std::max(rows.size(), colours.size()); ++row) {
    const std::string line = row < rows.size() ? rows[row] : std::string();
    std::vector<Golden_Screen::Cell>& cells = golden.cells.emplace_back();
    std::istringstream runs(row < colours.size() ? colours[row] : std::string());
    for (std::string run; runs >> run;) {
      Golden_Screen::Cell cell;
      char slash = 0, star = 0;
      int count = 0;
      std::istringstream parts(run);
      if (!(parts >> cell.colour.foreground >> slash >> cell.colour.background >> star >> count) ||
          slash != '/' || star != '*')
        throw std::invalid_argument("not a colour run: \"" + run + "\"");
      cells.insert(cells.end(), static_cast<std::size_t>(count), cell);
    }
    // The text's characters, one a cell (a UTF-8 character takes one cell).
    std::size_t cell = 0;
    for (std::size_t at = 0; at < line.size(); ++cell) {
      std::size_t end = at + 1;
      // UTF-8 continuation bytes have 10 as their top bits, so a three-byte character moves on by
      // three bytes but one cell.
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        ++end;
      // Text may run past the cells its colour runs describe; the extra cells get the default
      // colour.
      if (cell >= cells.size()) cells.resize(cell + 1);
      cells[cell].blank = line.compare(at, end - at, " ") == 0;
      at = end;
    }
    std::string stripped = line;
    // For a row of spaces only, find_last_not_of gives npos, and adding 1 wraps to 0, which erases
    // the whole line.
    stripped.erase(stripped.find_last_not_of(' ') + 1);
    golden.rows.push_back(stripped);
  }
  return golden;
}

// Needs one entry in cells for each entry in rows; the report below relies on the strict pairing
// of lines.
std::string Golden_Text(const Golden_Screen& screen) {
  std::string text;
  for (std::size_t row = 0; row < screen.rows.size(); ++row)
    text += screen.rows[row] + "\n" + Colour_Line(screen.cells[row]) + "\n";
  return text;
}

void Expect_Screen_Matches_Golden(const Golden_Screen& screen, const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::path(MURK_SOURCE_DIR) / "tests" / "fixtures" / "golden" / (name + ".txt");
  const std::string actual_text = Golden_Text(screen);
  const char* update = std::getenv("MURK_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites the file, and nothing is compared on that run.
  if (update != nullptr && std::string_view(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual_text;
    if (!out) ADD_FAILURE() << "cannot write golden file " << path;
    std::cout << "[ golden   ] wrote " << path.string() << "\n";
    return;
  }

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden file " << path
                  << " (run with MURK_UPDATE_GOLDEN=1 to write it); the screen was:\n"
                  << actual_text;
    return;
  }
  std::stringstream content;
  content << in.rdbuf();
  const std::vector<std::string> expected = Lines_Of(content.str());
  const std::vector<std::string> actual = Lines_Of(actual_text);
  if (expected == actual) return;

  auto line = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? lines[at] : std::string();
  };
  std::string report = "screen differs from golden file " + path.string() + ":\n";
  const std::size_t rows = (std::max(expected.size(), actual.size()) + 1) / 2;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string want = line(expected, 2 * row), want_colours = line(expected, 2 * row + 1);
    const std::string got = line(actual, 2 * row), got_colours = line(actual, 2 * row + 1);
    if (want == got && want_colours == got_colours) continue;
    report += "  row " + std::to_string(row + 1) + "\n    expected |" + want + "|\n             " +
              want_colours + "\n    actual   |" + got + "|\n             " + got_colours + "\n";
  }
  report += "the whole screen:\n" + actual_text;
  ADD_FAILURE() << report;
}

}  // namespace murk::test
