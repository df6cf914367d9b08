/*
 * Turns a stream of PC text into single cell writes and scrolls, which a derived class carries
 * out. Cursor, colours and the pending wrap are kept here, and the input side reduces console keys
 * to plain characters.
 */
#include "console/console_screen.hpp"

#include <algorithm>

namespace murk {

void Console_Screen::Write(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\r':
        column_ = 1;
        // After exactly 80 characters, CR LF therefore moves down one row, not two.
        wrap_pending_ = false;
        continue;
      case '\n':
        new_line();
        continue;
      case '\b':
        if (column_ > 1) --column_;
        wrap_pending_ = false;
        continue;
      case '\a':
        Bell();
        continue;
      default:
        break;
    }
    // The wrap waits for the next character, so filling column 80 of row 25 does not scroll the
    // screen yet.
    if (wrap_pending_) {
      column_ = 1;
      new_line();
    }
    Put_Cell(column_, row_, static_cast<unsigned char>(c), foreground_, background_);
    if (column_ == Columns)
      wrap_pending_ = true;
    else
      ++column_;
  }
}

// Leaves the column alone; a caller that wants column 1 sets it itself.
void Console_Screen::new_line() {
  if (row_ == Rows)
    Scroll_Up(foreground_, background_);
  else
    ++row_;
  wrap_pending_ = false;
}

void Console_Screen::Foreground(int colour) {
  foreground_ = std::clamp(colour, 0, 31);
}

void Console_Screen::Background(int colour) {
  background_ = std::clamp(colour, 0, 7);
}

void Console_Screen::Go_To(int column, int row) {
  column_ = std::clamp(column, 1, Columns);
  row_ = std::clamp(row, 1, Rows);
  wrap_pending_ = false;
}

void Console_Screen::Clear_Screen() {
  // Cells are put directly rather than through Write, which would wrap and scroll.
  for (int row = 1; row <= Rows; ++row)
    for (int column = 1; column <= Columns; ++column)
      Put_Cell(column, row, ' ', foreground_, background_);
  Go_To(1, 1);
}

void Console_Screen::Clear_To_End_Of_Line() {
  for (int column = column_; column <= Columns; ++column)
    Put_Cell(column, row_, ' ', foreground_, background_);
}

char Console_Screen::Read_Key() {
  for (;;) {
    const Key key = Read_Console_Key();
    switch (key.kind) {
      case Key::Kind::Character:
        return key.character;
      case Key::Kind::Enter:
        return Key_Enter;
      case Key::Kind::Backspace:
      case Key::Kind::Delete:
        return Key_Backspace;
      case Key::Kind::Escape:
        return Key_Escape;
      case Key::Kind::Tab:
        return '\t';
      default:
        break;
    }
  }
}

}  // namespace murk
