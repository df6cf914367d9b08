#pragma once

#include <string_view>

namespace murk {

// Key values the coded-text layer sees besides printable characters.
inline constexpr char Key_Enter = '\r';
inline constexpr char Key_Backspace = '\b';
inline constexpr char Key_Escape = '\x1b';

// What the coded-text layer writes to and reads keys from: the door kit for a caller, the local
// console for the sysop's programs. Colours are PC text colours: foreground 0..15, 16..31 for the
// same colour blinking, background 0..7. Columns and rows count from 1.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Plain characters (code page 437); CR LF ends a line.
  virtual void Write(std::string_view text) = 0;
  virtual void Foreground(int colour) = 0;
  virtual void Background(int colour) = 0;
  virtual int Current_Foreground() const = 0;
  virtual int Current_Background() const = 0;
  virtual void Go_To(int column, int row) = 0;
  virtual int Column() const = 0;
  virtual int Row() const = 0;
  virtual void Clear_Screen() = 0;
  virtual void Clear_To_End_Of_Line() = 0;

  // One key as typed: Enter is Key_Enter, Backspace and Delete are Key_Backspace.
  virtual char Read_Key() = 0;
  virtual bool Key_Waiting() = 0;
  // Pauses; output is flushed first.
  virtual void Door_Delay(int milliseconds) = 0;
  virtual void Redraw_Status_Line() = 0;

  // True when what is written reaches a terminal as bytes, where a control character in a text
  // (a line end or an escape sequence in a name from LORD's file) would be a command; false where
  // every byte shows as its code page 437 glyph, as on the local console.
  virtual bool Controls_Are_Commands() const { return false; }
};

}  // namespace murk
