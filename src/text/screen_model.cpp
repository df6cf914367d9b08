/*
 * Interprets a stream of output bytes and keeps the resulting screen: a grid of cells, a cursor
 * and the current colours. Feed runs a state machine over the bytes; printable ones go to put,
 * which stamps the current colours into a cell, and a finished control sequence goes to run_csi,
 * which moves the cursor, erases or changes colours. The parser state and collected parameters
 * live in the object, so a sequence may be split across calls to Feed. Cursor positions are stored
 * from 0, while the sequences and the public interface count from 1.
 */
#include "text/screen_model.hpp"

#include <algorithm>
#include <vector>

namespace murk {
namespace {

// Splits the parameters at semicolons, with -1 for a number left out: ";7" gives -1 and 7. An
// empty string still gives one entry, -1, which is what makes a bare colour sequence act as a
// reset.
std::vector<int> numbers_of(const std::string& parameters) {
  std::vector<int> numbers;
  int value = -1;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capping after each digit keeps a long run of digits from overflowing the int.
      value = std::min(value, 9999);
    } else if (c == ';') {
      numbers.push_back(value);
      value = -1;
    }
  }
  numbers.push_back(value);
  return numbers;
}

int first_or(const std::vector<int>& numbers, int fallback) {
  return numbers.empty() || numbers[0] < 0 ? fallback : numbers[0];
}

}  // namespace

int Pc_To_Ansi(int colour) {
  // The two orders differ by swapping the lowest and highest of the three bits: 1 and 4 trade
  // places, as do 3 and 6, while 0, 2, 5 and 7 stay. The mask below drops any brightness or blink
  // bits from the index.
  static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[colour & 7];
}

Screen_Model::Screen_Model() {
  clear_screen();
}

int Screen_Model::Foreground() const {
  // Bright adds 8 and blink 16: ANSI colour 1, bright and blinking, is 4 + 8 + 16 = 28.
  return Pc_To_Ansi(ansi_foreground_) + (bright_ ? 8 : 0) + (blink_ ? 16 : 0);
}

int Screen_Model::Background() const {
  return Pc_To_Ansi(ansi_background_);
}

void Screen_Model::Feed(std::string_view bytes) {
  for (char c : bytes) {
    switch (state_) {
      case State::Text:
        if (c == '\x1b') {
          state_ = State::Escape;
        } else if (c == '\r') {
          column_ = 0;
          wrap_pending_ = false;
        } else if (c == '\n') {
          line_feed();
          note('\n');
        } else if (c == '\b') {
          // Only the cursor moves; the character it lands on stays until something overwrites it.
          if (column_ > 0) --column_;
          wrap_pending_ = false;
        } else if (c == '\t') {
          // Moves to the next multiple of 8 without touching cells: index 3 goes to 8, and 75
          // would go to 80 but is held at 79.
          column_ = std::min(Columns - 1, (column_ / 8 + 1) * 8);
        } else if (c == '\a' || c == '\0') {
        } else {
          put(c);
        }
        break;
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          parameters_.clear();
        } else if (c == ']') {
          state_ = State::Osc;  // operating system command (window title): not shown
        } else {
          // Any other two-byte escape is swallowed together with its second byte, so neither is
          // printed.
          state_ = State::Text;
        }
        break;
      case State::Osc:
        if (c == '\a') state_ = State::Text;
        if (c == '\x1b') state_ = State::Osc_Escape;
        break;
      case State::Osc_Escape:
        // Only a backslash completes the two-byte terminator; after another byte the title goes
        // on.
        state_ = c == '\\' ? State::Text : State::Osc;
        break;
      case State::Csi:
        if ((c >= '0' && c <= '9') || c == ';' || c == '?' || c == '=' || c == '>') {
          // Excess parameter bytes are dropped but still consumed, so an endless sequence neither
          // grows the string nor spills onto the screen.
          if (parameters_.size() < 64) parameters_ += c;
        } else {
          state_ = State::Text;
          run_csi(c);
        }
        break;
    }
  }
}

void Screen_Model::put(char c) {
  // The wrap is put off until another character needs the room. A row of exactly 80 characters
  // followed by CR LF therefore advances one row, not two. It must happen before the cell is
  // chosen below, since it changes both row and column.
  if (wrap_pending_) {
    column_ = 0;
    line_feed();
    wrap_pending_ = false;
  }
  Cell& cell = cells_[row_][column_];
  cell.character = c;
  cell.foreground = static_cast<std::uint8_t>(Pc_To_Ansi(ansi_foreground_) + (bright_ ? 8 : 0));
  cell.background = static_cast<std::uint8_t>(Pc_To_Ansi(ansi_background_));
  cell.blink = blink_;
  note(c);
  if (column_ == Columns - 1)
    wrap_pending_ = true;
  else
    ++column_;
}

void Screen_Model::line_feed() {
  wrap_pending_ = false;
  if (row_ < Rows - 1) {
    ++row_;
    return;
  }
  // On the bottom row the cursor stays and the contents move up one row; the top row is lost. The
  // column is left alone, as only a carriage return resets it.
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[Rows - 1].fill(Cell{});
}

void Screen_Model::clear_screen() {
  for (auto& row : cells_)
    row.fill(Cell{' ', 7, static_cast<std::uint8_t>(Pc_To_Ansi(ansi_background_)), false});
  column_ = 0;
  row_ = 0;
  wrap_pending_ = false;
}

void Screen_Model::run_csi(char final) {
  std::vector<int> n = numbers_of(parameters_);
  if (!parameters_.empty() && parameters_[0] == '?') return;  // private modes: nothing to model
  switch (final) {
    case 'H':
    case 'f': {
      int row = first_or(n, 1);
      // A missing or zero column means 1. For "5;10" the stored position becomes row 4, column 9;
      // positions off the screen are clamped to its edge.
      int column = n.size() > 1 && n[1] > 0 ? n[1] : 1;
      row_ = std::clamp(row, 1, Rows) - 1;
      column_ = std::clamp(column, 1, Columns) - 1;
      wrap_pending_ = false;
      // A jump is recorded as a line break so that texts printed at different places do not run
      // together in the transcript.
      note('\n');
      break;
    }
    case 'A':
      // Missing and zero counts both move one row. The cursor stops at the edge and never scrolls.
      row_ = std::max(0, row_ - std::max(1, first_or(n, 1)));
      wrap_pending_ = false;
      break;
    case 'B':
      row_ = std::min(Rows - 1, row_ + std::max(1, first_or(n, 1)));
      wrap_pending_ = false;
      break;
    case 'C':
      column_ = std::min(Columns - 1, column_ + std::max(1, first_or(n, 1)));
      wrap_pending_ = false;
      break;
    case 'D':
      column_ = std::max(0, column_ - std::max(1, first_or(n, 1)));
      wrap_pending_ = false;
      break;
    case 'J': {
      int mode = first_or(n, 0);
      if (mode == 2) {
        // As ANSI.SYS and BBS terminals do, a full clear also homes the cursor.
        clear_screen();
        note('\f');
      } else if (mode == 0) {
        // The cursor's own cell is erased too, both here and in mode 1.
        for (int c = column_; c < Columns; ++c)
          cells_[row_][c] = Cell{};
        for (int r = row_ + 1; r < Rows; ++r)
          cells_[r].fill(Cell{});
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r)
          cells_[r].fill(Cell{});
        for (int c = 0; c <= column_; ++c)
          cells_[row_][c] = Cell{};
      }
      break;
    }
    case 'K': {
      int mode = first_or(n, 0);
      // Mode 0 erases from the cursor to the end of the row, mode 1 from the start through the
      // cursor, and any other value the whole row. The cursor does not move.
      int from = mode == 0 ? column_ : 0;
      int to = mode == 1 ? column_ : Columns - 1;
      for (int c = from; c <= to; ++c)
        cells_[row_][c] =
            Cell{' ', 7, static_cast<std::uint8_t>(Pc_To_Ansi(ansi_background_)), false};
      break;
    }
    case 'm':
      select_graphic_rendition();
      break;
    case 's':
      // There is one slot, holding the position but not the colours. Restoring before any save
      // goes to the top left corner.
      saved_column_ = column_;
      saved_row_ = row_;
      break;
    case 'u':
      column_ = saved_column_;
      row_ = saved_row_;
      wrap_pending_ = false;
      break;
    default:
      break;
  }
}

void Screen_Model::select_graphic_rendition() {
  // Values apply from left to right, so "0;1;31" resets first and then sets bright and colour 1.
  // Brightness is kept apart from the colour, and a later 32 stays bright until 22 or a reset.
  for (int value : numbers_of(parameters_)) {
    if (value <= 0) {
      ansi_foreground_ = 7;
      ansi_background_ = 0;
      bright_ = false;
      blink_ = false;
    } else if (value == 1) {
      bright_ = true;
    } else if (value == 5 || value == 6) {
      blink_ = true;
    } else if (value == 22) {
      bright_ = false;
    } else if (value == 25) {
      blink_ = false;
    } else if (value >= 30 && value <= 37) {
      ansi_foreground_ = value - 30;
    } else if (value == 39) {
      ansi_foreground_ = 7;
    } else if (value >= 40 && value <= 47) {
      ansi_background_ = value - 40;
    } else if (value == 49) {
      ansi_background_ = 0;
    }
  }
}

std::string Screen_Model::Row_Text(int row) const {
  std::string text;
  // Rows count from 1 and the number is not checked, so the caller must pass 1 to 25.
  for (const Cell& cell : cells_[row - 1])
    text += cell.character;
  // For a blank row the search finds nothing and returns npos; adding 1 wraps it to 0, and the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen_Model::Text() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row) {
    text += Row_Text(row);
    text += '\n';
  }
  // The same wrap to 0 makes an entirely blank screen an empty string. Blank rows between filled
  // ones keep their line feeds.
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

}  // namespace murk
