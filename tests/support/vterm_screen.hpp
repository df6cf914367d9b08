#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace murk::test {

// An 80 x 25 terminal as a caller's terminal program shows it, built on libvterm, for tests that
// drive the real programs from outside.
//
// Bytes go in as code page 437 (the default: what BBS terminals expect, so 0x80..0xFF are the PC's
// glyphs) or as UTF-8 (for a session told to send UTF-8). Text comes back as UTF-8 in both cases,
// so a test compares with plain literals and golden files read well in an editor; a CP437 byte in
// an expected text is written through `Cp437_To_Utf8`. Rows and columns count from 1, as in the
// door kit's cursor moves.
class Vterm_Screen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;

  enum class Encoding { Cp437, Utf8 };

  // A PC text colour: foreground 0..15, blink, background 0..7.
  struct Colour {
    int foreground = 7;
    bool blink = false;
    int background = 0;
    bool operator==(const Colour&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Colour& colour);
  };

  struct Position {
    int row = 1;
    int column = 1;
    bool operator==(const Position&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Position& position);
  };

  explicit Vterm_Screen(Encoding encoding = Encoding::Cp437);
  ~Vterm_Screen();
  Vterm_Screen(const Vterm_Screen&) = delete;
  Vterm_Screen& operator=(const Vterm_Screen&) = delete;

  Encoding Input_Encoding() const { return encoding_; }
  void Feed(std::string_view bytes);

  // One row's text, trailing blanks stripped.
  std::string Row_Text(int row) const;
  // All 25 rows, trailing blanks stripped, each ended by '\n'.
  std::string Text() const;
  // True when `text` is on one row, or, holding line ends, on consecutive rows of Text().
  bool Contains(std::string_view text) const;
  // Where `text` first appears on one row (top to bottom, left to right).
  std::optional<Position> Find(std::string_view text) const;

  Position Cursor() const;
  // How many rows have scrolled off the top since the screen was made.
  int Rows_Scrolled_Off() const { return rows_scrolled_off_; }
  Colour Colour_At(int row, int column) const;
  // True when the cell shows no character (a blank, or nothing written there).
  bool Blank_At(int row, int column) const;

  // The screen framed with row numbers, and the cursor: for failure messages.
  std::string Dump() const;

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
  Encoding encoding_;
  int rows_scrolled_off_ = 0;
};

}  // namespace murk::test
