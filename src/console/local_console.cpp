#include "console/local_console.hpp"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "console/glyphs.hpp"
#include "console/key_parser.hpp"
#include "platform/clock.hpp"
#include "platform/net.hpp"
#include "platform/process.hpp"
#include "platform/terminal_mode.hpp"
#include "text/program_end.hpp"
#include "text/screen_model.hpp"

// ncurses last: its macros (OK, ERR, timeout, ...) must not reach the headers above.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <panel.h>

namespace murk {

// The local console through ncurses: see local_console.hpp.
class Curses_Console final : public Console_Screen {
 public:
  Curses_Console(Signal_Watch& signals, Console_Options options);
  ~Curses_Console() override;
  Curses_Console(const Curses_Console&) = delete;
  Curses_Console& operator=(const Curses_Console&) = delete;

  bool Key_Waiting() override;
  void Door_Delay(int milliseconds) override;

  Key Read_Console_Key() override;
  std::unique_ptr<Console_Window> Open_Window(int column, int row, int width, int height,
                                              Screen_Colour colour) override;
  void Error_Tone() override;

  struct Curses;  // the ncurses state; public only for the window type below

 protected:
  void Put_Cell(int column, int row, unsigned char byte, int foreground, int background) override;
  void Scroll_Up(int foreground, int background) override;
  void Bell() override;

 private:
  std::unique_ptr<Curses> curses_;
};

namespace {

class Curses_Window;

// How the terminal shows the 16 PC colours.
enum class Colour_Mode {
  Sixteen,  // 16 colours and a pair for each of the 128 foreground and background pairs
  Eight,    // 8 colours: the bright foregrounds are bold
  None,     // no colours: bright is bold, a background is reverse video
};

}  // namespace

struct Curses_Console::Curses {
  Signal_Watch& signals;
  Console_Options options;
  SCREEN* screen = nullptr;
  WINDOW* window = nullptr;  // the 80 x 24 screen
  PANEL* panel = nullptr;
  std::string previous_locale;
  bool utf8 = false;
  Colour_Mode colour_mode = Colour_Mode::None;
  std::vector<Curses_Window*> windows;  // open windows, the top one last
  Key_Parser parser;
  std::deque<Key> keys;

  Curses(Signal_Watch& watch, Console_Options console_options, bool utf8_locale)
      : signals(watch), options(console_options), utf8(utf8_locale), parser(utf8_locale) {}

  void put(WINDOW* target, int y, int x, unsigned char byte, int fg, int bg);
  // Shows what was drawn, with the cursor at `column`, `row` of the screen unless a window is open.
  void flush(int column, int row);
  [[noreturn]] void end_program() { throw Program_End{Interrupted_Exit_Code}; }
  // Reads what the terminal sent within `timeout_ms` (negative: no limit) into the parser;
  // requests to end the program end it. False when the time passed.
  bool take_input(int timeout_ms);
};

namespace {

// The pair number for a PC foreground (0..15) and background (0..7). Pair 0 is the terminal's
// default, white on black, so that one and black on black trade places.
short pair_number(int foreground, int background, Colour_Mode mode) {
  const int per_background = mode == Colour_Mode::Sixteen ? 16 : 8;
  if (mode == Colour_Mode::Eight) foreground &= 7;
  const int index = background * per_background + foreground;
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

short curses_colour(int pc_colour) {
  return static_cast<short>(Pc_To_Ansi(pc_colour & 7) + (pc_colour >= 8 ? 8 : 0));
}

Colour_Mode set_up_colours() {
  if (!has_colors() || start_color() == ERR) return Colour_Mode::None;
  Colour_Mode mode = Colour_Mode::None;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8)
    mode = Colour_Mode::Sixteen;
  else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8)
    mode = Colour_Mode::Eight;
  else
    return Colour_Mode::None;
  const int foregrounds = mode == Colour_Mode::Sixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = pair_number(foreground, background, mode);
      if (pair != 0) init_pair(pair, curses_colour(foreground), curses_colour(background));
    }
  return mode;
}

attr_t attributes(int foreground, int background, Colour_Mode mode) {
  attr_t attrs = foreground >= 16 ? A_BLINK : A_NORMAL;
  foreground &= 15;
  if (mode != Colour_Mode::Sixteen && foreground >= 8) attrs |= A_BOLD;
  if (mode == Colour_Mode::None && background != 0) attrs |= A_REVERSE;
  return attrs;
}

class Curses_Window final : public Console_Window {
 public:
  Curses_Window(Curses_Console::Curses& curses, int column, int row, int width, int height,
                Screen_Colour colour)
      : curses_(curses) {
    width_ = std::clamp(width, 1, Console_Screen::Columns);
    height_ = std::clamp(height, 1, Console_Screen::Rows);
    const int x = std::clamp(column - 1, 0, Console_Screen::Columns - width_);
    const int y = std::clamp(row - 1, 0, Console_Screen::Rows - height_);
    window_ = newwin(height_, width_, y, x);
    if (window_ == nullptr) throw Console_Error("the console could not open a window");
    panel_ = new_panel(window_);
    const std::string blanks(static_cast<std::size_t>(width_), ' ');
    for (int r = 0; r < height_; ++r)
      Put(r, 0, blanks, colour);
    curses_.windows.push_back(this);
  }

  ~Curses_Window() override {
    std::erase(curses_.windows, this);
    del_panel(panel_);
    delwin(window_);
  }

  void Put(int row, int column, std::string_view text, Screen_Colour colour) override {
    if (row < 0 || row >= height_) return;
    for (char c : text) {
      if (column >= width_) break;
      if (column >= 0)
        curses_.put(window_, row, column, static_cast<unsigned char>(c), colour.foreground,
                    colour.background);
      ++column;
    }
  }

  void Place_Cursor(int row, int column) override {
    cursor_row_ = std::clamp(row, 0, height_ - 1);
    cursor_column_ = std::clamp(column, 0, width_ - 1);
    cursor_shown_ = true;
  }
  void Hide_Cursor() override { cursor_shown_ = false; }

  // Before the panels are drawn: the cursor goes where the top window has it.
  bool Prepare_Cursor() {
    if (cursor_shown_) wmove(window_, cursor_row_, cursor_column_);
    return cursor_shown_;
  }

 private:
  Curses_Console::Curses& curses_;
  WINDOW* window_ = nullptr;
  PANEL* panel_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_shown_ = false;
};

}  // namespace

void Curses_Console::Curses::put(WINDOW* target, int y, int x, unsigned char byte, int fg, int bg) {
  const short pair = colour_mode == Colour_Mode::None ? 0 : pair_number(fg & 15, bg, colour_mode);
  const attr_t attrs = attributes(fg, bg, colour_mode);
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437_Glyph(byte)), L'\0'};
  if (!utf8) {
    // The byte goes out as it is: the character the locale reads in it (in the C locale, the byte
    // itself). Controls cannot be shown that way.
    const char narrow = static_cast<char>(byte);
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t read = std::mbrtowc(&wide, &narrow, 1, &state);
    glyph[0] = byte < 0x20 || byte == 0x7F ? L' ' : read == 1 ? wide : static_cast<wchar_t>(byte);
  }
  cchar_t cell;
  setcchar(&cell, glyph, attrs, pair, nullptr);
  mvwadd_wch(target, y, x, &cell);  // ERR in the bottom right corner, and the cell is set
}

void Curses_Console::Curses::flush(int column, int row) {
  bool cursor_shown = true;
  if (windows.empty())
    wmove(window, row - 1, column - 1);
  else
    cursor_shown = windows.back()->Prepare_Cursor();
  update_panels();
  // The top window's cursor is the one that counts: it was drawn last.
  curs_set(cursor_shown ? 1 : 0);
  doupdate();
}

bool Curses_Console::Curses::take_input(int timeout_ms) {
  if (signals.Terminating()) end_program();
  switch (Wait_Until_Ready(Standard_Input, false, signals.Fd(), timeout_ms)) {
    case Ready::Timeout:
      return false;
    case Ready::Signal:
      // The sysop's exit key of the door (SIGUSR1) means nothing here.
      if (signals.Take() == Signal_Watch::Event::Terminate) end_program();
      return true;
    case Ready::Closed:
      end_program();
    case Ready::Yes:
      break;
  }
  char buffer[256];
  const Io_Result read = Read_Some(Standard_Input, buffer);
  if (read.status == Io_Status::Closed) end_program();  // the terminal is gone
  if (read.status == Io_Status::Done) parser.Feed(std::string_view(buffer, read.bytes), keys);
  return true;
}

Curses_Console::Curses_Console(Signal_Watch& signals, Console_Options options) {
  if (!Is_Terminal(Standard_Input)) throw Console_Error("standard input is no terminal");
  if (!Is_Terminal(Standard_Output)) throw Console_Error("standard output is no terminal");
  const bool utf8 = Locale_Is_Utf8();
  curses_ = std::make_unique<Curses>(signals, options, utf8);
  Curses& c = *curses_;
  if (const char* locale = std::setlocale(LC_CTYPE, nullptr)) c.previous_locale = locale;
  std::setlocale(LC_CTYPE, "");

  c.screen = newterm(nullptr, stdout, stdin);
  if (c.screen == nullptr) {
    std::setlocale(LC_CTYPE, c.previous_locale.c_str());
    throw Console_Error("the terminal's type (TERM) is not known here");
  }
  if (COLS < Columns || LINES < Rows) {
    const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
    endwin();
    delscreen(c.screen);
    std::setlocale(LC_CTYPE, c.previous_locale.c_str());
    throw Console_Error("the terminal is " + size + " characters; it must be at least " +
                        std::to_string(Columns) + " x " + std::to_string(Rows));
  }
  // Keys are read here, not by ncurses, so Esc, Alt keys and signals are handled one way; ncurses
  // must not read standard input behind our back to look for type-ahead.
  raw();
  noecho();
  nonl();
  typeahead(-1);
  if (!utf8) use_legacy_coding(2);
  c.colour_mode = set_up_colours();
  c.window = newwin(Rows, Columns, 0, 0);
  c.panel = new_panel(c.window);
  Clear_Screen();
}

Curses_Console::~Curses_Console() {
  Curses& c = *curses_;
  del_panel(c.panel);
  delwin(c.window);
  curs_set(1);
  endwin();
  delscreen(c.screen);
  std::fflush(stdout);
  std::setlocale(LC_CTYPE, c.previous_locale.c_str());
}

void Curses_Console::Put_Cell(int column, int row, unsigned char byte, int foreground,
                              int background) {
  curses_->put(curses_->window, row - 1, column - 1, byte, foreground, background);
}

void Curses_Console::Scroll_Up(int foreground, int background) {
  Curses& c = *curses_;
  scrollok(c.window, TRUE);
  wscrl(c.window, 1);
  scrollok(c.window, FALSE);
  for (int x = 0; x < Columns; ++x)
    c.put(c.window, Rows - 1, x, ' ', foreground, background);
}

void Curses_Console::Bell() {
  beep();
}

bool Curses_Console::Key_Waiting() {
  Curses& c = *curses_;
  if (c.keys.empty()) c.take_input(0);
  return !c.keys.empty();
}

void Curses_Console::Door_Delay(int milliseconds) {
  Curses& c = *curses_;
  c.flush(Column(), Row());
  const auto wait_ms = static_cast<std::int64_t>(milliseconds * c.options.delay_scale);
  const std::int64_t deadline = Monotonic_Ms() + wait_ms;
  for (std::int64_t left = wait_ms; left > 0; left = deadline - Monotonic_Ms()) {
    if (c.signals.Terminating()) c.end_program();
    if (Wait_Until_Ready(-1, false, c.signals.Fd(), static_cast<int>(left)) == Ready::Signal &&
        c.signals.Take() == Signal_Watch::Event::Terminate)
      c.end_program();
  }
}

Key Curses_Console::Read_Console_Key() {
  Curses& c = *curses_;
  c.flush(Column(), Row());
  for (;;) {
    if (!c.keys.empty()) {
      const Key key = c.keys.front();
      c.keys.pop_front();
      if (key.kind == Key::Kind::Interrupt) c.end_program();
      return key;
    }
    if (!c.take_input(c.parser.Holding() ? c.options.escape_delay_ms : -1))
      c.parser.Time_Out(c.keys);
  }
}

std::unique_ptr<Console_Window> Curses_Console::Open_Window(int column, int row, int width,
                                                            int height, Screen_Colour colour) {
  return std::make_unique<Curses_Window>(*curses_, column, row, width, height, colour);
}

void Curses_Console::Error_Tone() {
  beep();
}

std::unique_ptr<Console_Screen> Open_Local_Console(Signal_Watch& signals, Console_Options options) {
  return std::make_unique<Curses_Console>(signals, options);
}

}  // namespace murk
