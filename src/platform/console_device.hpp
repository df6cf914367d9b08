#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/net.hpp"

// A text console driven cell by cell through the system's own console calls, with no escape
// sequences: the Windows console. (On Linux the sysop's screen is a terminal, drawn through
// ncurses; this side has no POSIX counterpart.)
namespace murk {

// A key pressed at the console, as the console names it.
struct Console_Key_Press {
  enum class Name {
    Character,
    Enter,
    Escape,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Backspace,
    Delete
  };
  Name name = Name::Character;
  char32_t character = 0;  // for Character: what the key typed (Ctrl+C types 3)
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// One character cell: the character (a Unicode code point of the Basic Multilingual Plane) and
// a PC attribute: the foreground colour 0..15 in the low four bits, the background above them.
struct Console_Cell {
  char16_t character = u' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Console_Cell&) const = default;
};

// The console cannot be taken: standard input or output is no console, or the console is too
// small. One line, for standard error.
class Console_Device_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The console of standard input and output, taken over for the object's lifetime: a screen
// buffer of its own as big as the console's window (at least `min_columns` x `min_rows`), made
// the one shown, and keys read one by one as pressed, Ctrl+C among them, unechoed. The destructor
// shows the console's own screen buffer again, untouched, so its contents, size and cursor come
// back, and puts back the input mode and the code pages. Throws Console_Device_Error when the
// console cannot be taken.
class Console_Device {
 public:
  Console_Device(int min_columns, int min_rows);
  ~Console_Device();
  Console_Device(const Console_Device&) = delete;
  Console_Device& operator=(const Console_Device&) = delete;

  int Columns() const;
  int Rows() const;

  // Draws `rows` rows of `columns` cells each, from `cells`, from the row `first_row` (from 0)
  // down, at the left edge.
  void Draw(std::span<const Console_Cell> cells, int columns, int first_row, int rows);
  // The cursor at a column and row from 0, or hidden.
  void Show_Cursor(int column, int row);
  void Hide_Cursor();
  void Beep();

  // Waits until a key (or any other input event) is waiting, `signal_fd` (when not negative)
  // became readable, or `timeout_ms` passed (negative: no limit). Closed when the console is
  // gone.
  Ready Wait_For_Input(int signal_fd, int timeout_ms);
  // Appends the keys pressed so far to `keys`, without waiting; other input events are dropped.
  // False when the console is gone.
  bool Take_Keys(std::vector<Console_Key_Press>& keys);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace murk
