#pragma once

#include <memory>
#include <string_view>

#include "console/keys.hpp"
#include "text/terminal.hpp"

namespace murk {

// A PC text colour pair: foreground 0..15, background 0..7.
struct Screen_Colour {
  int foreground = 7;
  int background = 0;
  bool operator==(const Screen_Colour&) const = default;
};

// A box drawn over the screen. It covers what lies under it until it is destroyed; then that
// shows again as it was. Rows and columns count from 0 at the window's top left corner; text is
// code page 437 and is cut at the window's right edge.
class Console_Window {
 public:
  virtual ~Console_Window() = default;
  virtual void Put(int row, int column, std::string_view text, Screen_Colour colour) = 0;
  // Where the cursor shows while this is the top window; hidden until placed.
  virtual void Place_Cursor(int row, int column) = 0;
  virtual void Hide_Cursor() = 0;
};

// The local screen of the sysop's programs: 80 x 24 characters (what xterm and PuTTY open at, so
// a 25th row of a bigger terminal stays unused), a target of the coded-text layer
// (Door_Print and the rest draw on it), windows over it for the dialogs, and the keyboard.
// Open_Local_Console gives the real one; the tests have one in memory
// (tests/support/test_console.hpp).
//
// Text is written as on a PC screen: CR goes to column 1, LF down a row (scrolling the screen up
// at the bottom), BS back a column, BEL sounds the bell; a character in column 80 wraps the next
// one to a new line; the other bytes, controls too, are the code page's characters.
//
// Every wait (a key, Door_Delay) shows what was drawn first. A request to end the program (SIGINT,
// SIGTERM, SIGHUP, Ctrl-C, the terminal gone) ends a wait by throwing Program_End with
// Interrupted_Exit_Code, so the program's exit steps run and the terminal is put back.
class Console_Screen : public Terminal {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 24;
  static constexpr int Interrupted_Exit_Code = 1;

  // The next key of any kind.
  virtual Key Read_Console_Key() = 0;
  // A window of `width` x `height` at `column`, `row` (from 1, on the screen) over everything
  // drawn so far, filled with blanks of `colour`.
  virtual std::unique_ptr<Console_Window> Open_Window(int column, int row, int width, int height,
                                                      Screen_Colour colour) = 0;
  // The error tone: the terminal's bell.
  virtual void Error_Tone() = 0;

  void Write(std::string_view text) final;
  void Foreground(int colour) final;
  void Background(int colour) final;
  int Current_Foreground() const final { return foreground_; }
  int Current_Background() const final { return background_; }
  void Go_To(int column, int row) final;
  int Column() const final { return column_; }
  int Row() const final { return row_; }
  void Clear_Screen() final;
  void Clear_To_End_Of_Line() final;
  void Redraw_Status_Line() final {}
  // The Terminal's key: characters, Enter, Backspace (also for Delete), Escape and Tab; the keys
  // that move the cursor and Alt keys are skipped.
  char Read_Key() final;

 protected:
  // One character of the screen (from 1), in a PC colour (foreground 0..31 with blink).
  virtual void Put_Cell(int column, int row, unsigned char byte, int foreground,
                        int background) = 0;
  // Every row up by one; the bottom row blank in the colour given.
  virtual void Scroll_Up(int foreground, int background) = 0;
  virtual void Bell() = 0;

 private:
  void new_line();

  int foreground_ = 7;
  int background_ = 0;
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;  // a character went into column 80; the next one starts a new line
};

}  // namespace murk
