#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace murk {

// The caller's 80 x 25 screen as the door's output leaves it: an interpreter of the bytes sent
// (code page 437 text and the ANSI sequences the kit and ANSI art files use). The kit reads the
// cursor and the colours back from it; tests read what the caller sees.
class Screen_Model {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  struct Cell {
    char character = ' ';
    std::uint8_t foreground = 7;  // PC colour 0..15
    std::uint8_t background = 0;  // PC colour 0..7
    bool blink = false;
  };

  Screen_Model();

  void Feed(std::string_view bytes);

  int Column() const { return column_ + 1; }
  int Row() const { return row_ + 1; }
  // PC colours: foreground 0..15, plus 16 when blinking; background 0..7.
  int Foreground() const;
  int Background() const;

  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // One row, without trailing blanks.
  std::string Row_Text(int row) const;
  // All rows joined by line feeds, each without trailing blanks, trailing empty rows dropped.
  std::string Text() const;
  // Everything printed since Keep_Transcript: text, '\n' at line feeds and cursor moves, '\f' at
  // clear screen. Only tests read it, and it grows with every character a visit prints, so it is
  // kept only when asked for: a node's memory must not grow however long a caller plays.
  void Keep_Transcript() { keep_transcript_ = true; }
  const std::string& Transcript() const { return transcript_; }

 private:
  void put(char c);
  void note(char c) {
    if (keep_transcript_) transcript_ += c;
  }
  void line_feed();
  void clear_screen();
  void run_csi(char final);
  void select_graphic_rendition();

  std::array<std::array<Cell, Columns>, Rows> cells_{};
  int column_ = 0;
  int row_ = 0;
  bool wrap_pending_ = false;
  int saved_column_ = 0;
  int saved_row_ = 0;
  // Current attributes in ANSI terms.
  int ansi_foreground_ = 7;
  int ansi_background_ = 0;
  bool bright_ = false;
  bool blink_ = false;

  enum class State { Text, Escape, Csi, Osc, Osc_Escape } state_ = State::Text;
  std::string parameters_;
  bool keep_transcript_ = false;
  std::string transcript_;
};

// PC colour numbers and ANSI colour numbers are the same eight colours in another order; the
// mapping is its own inverse.
int Pc_To_Ansi(int colour);

}  // namespace murk
