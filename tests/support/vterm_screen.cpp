/*
 * Runs a program's output through libvterm and reads the resulting cell grid back as UTF-8 text,
 * PC colours and positions. Bytes enter through Feed; the readers then ask the live emulator on
 * each call and cache nothing, so an answer reflects what was fed up to that moment. Row_Text,
 * Text, Find and Dump share read_row, which turns cells into one string. Rows and columns count
 * from 1 for callers and from 0 in libvterm, so 1 is taken off or added wherever a position
 * crosses over.
 */
#include "support/vterm_screen.hpp"

#include <vterm.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "text/cp437.hpp"

namespace murk::test {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to the PC's.
constexpr int Ansi_To_Pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Appends one code point in one to four bytes, six bits to each continuation byte. U+2588, for
// example, takes the three-byte branch and gives E2 96 88. The value itself is not checked.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A row of blanks only has no last non-blank, so it is erased from 0 and becomes empty.
void strip_trailing_blanks(std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// A row's text with, for each column, where its character starts in the text.
struct Row_Cells {
  std::string text;
  // Holds byte offsets, not character counts, because one column may take several UTF-8 bytes.
  std::vector<std::size_t> column_start;
};

// The text keeps its trailing blanks. Callers that want them gone strip them afterwards.
Row_Cells read_row(VTermScreen* screen, int row) {
  Row_Cells cells;
  VTermPos pos{row - 1, 0};
  for (pos.col = 0; pos.col < Vterm_Screen::Columns; ++pos.col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, pos, &cell);
    cells.column_start.push_back(cells.text.size());
    // A cell never written to becomes a space, so that later text keeps its distance from the left
    // edge.
    if (cell.chars[0] == 0) {
      cells.text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      append_utf8(cells.text, cell.chars[i]);
    // The right half of a wide character holds nothing of its own.
    if (cell.width == 2 && pos.col + 1 < Vterm_Screen::Columns) {
      // The right half still gets an entry, the offset just past the character, so column_start
      // has exactly one entry per column.
      cells.column_start.push_back(cells.text.size());
      ++pos.col;
    }
  }
  return cells;
}

// Returns the PC colour number, or -1 when the colour has none. The default tests come first
// because a default colour also carries an ordinary colour value. Indexed red, 1, gives 4 and
// bright red, 9, gives 12; indexes from 16 up give -1.
int pc_colour(const VTermState* state, VTermColor colour, bool foreground) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    if (index < 8) return Ansi_To_Pc[index];
    if (index < 16) return Ansi_To_Pc[index - 8] + 8;
    return -1;
  }
  // A colour given as RGB: the palette entry it equals, if any.
  for (int index = 0; index < (foreground ? 16 : 8); ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue)
      return index < 8 ? Ansi_To_Pc[index] : Ansi_To_Pc[index - 8] + 8;
  }
  return -1;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Vterm_Screen::Colour& colour) {
  return out << "colour " << colour.foreground << (colour.blink ? " blinking" : "") << " on "
             << colour.background;
}

std::ostream& operator<<(std::ostream& out, const Vterm_Screen::Position& position) {
  return out << "row " << position.row << ", column " << position.column;
}

Vterm_Screen::Vterm_Screen(Encoding encoding)
    : vterm_(vterm_new(Rows, Columns)), screen_(nullptr), encoding_(encoding) {
  if (vterm_ == nullptr) throw std::runtime_error("libvterm could not make a terminal");
  // Both encodings reach libvterm as UTF-8: code page 437 is translated on the way in.
  vterm_set_utf8(vterm_, 1);
  // Answers a terminal would send (cursor reports, device attributes) are dropped: the programs
  // under test must not depend on them.
  vterm_output_set_callback(
      vterm_, [](const char*, std::size_t, void*) {}, nullptr);
  // The screen belongs to the terminal, so the destructor frees only vterm_.
  screen_ = vterm_obtain_screen(vterm_);
  // Counts the rows that scroll off the top; the screen keeps no scrollback of its own.
  static constexpr VTermScreenCallbacks Callbacks = {
      .sb_pushline =
          [](int, const VTermScreenCell*, void* self) {
            // A lambda used as a C callback cannot capture, so the object arrives through the user
            // pointer registered below.
            ++static_cast<Vterm_Screen*>(self)->rows_scrolled_off_;
            return 1;
          },
  };
  // libvterm keeps both pointers instead of copying what they point to. The table is therefore
  // static, and this object must stay at its address, which the deleted copy operations ensure.
  vterm_screen_set_callbacks(screen_, &Callbacks, this);
  vterm_screen_reset(screen_, 1);
}

Vterm_Screen::~Vterm_Screen() {
  vterm_free(vterm_);
}

// The parser's state lives on between calls, so an escape sequence may be split over two feeds.
void Vterm_Screen::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  if (encoding_ == Encoding::Cp437) {
    std::string utf8 = Cp437_To_Utf8(bytes);
    vterm_input_write(vterm_, utf8.data(), utf8.size());
  } else {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
  }
}

std::string Vterm_Screen::Row_Text(int row) const {
  if (row < 1 || row > Rows) return {};
  std::string text = read_row(screen_, row).text;
  strip_trailing_blanks(text);
  return text;
}

std::string Vterm_Screen::Text() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row) {
    text += Row_Text(row);
    text += '\n';
  }
  return text;
}

// Text holding a line end is matched against the stripped rows, so blanks before that line end
// prevent a match. Text without one goes to Find, which sees the full 80 columns. Empty text
// counts as absent, though a string search would find it everywhere.
bool Vterm_Screen::Contains(std::string_view text) const {
  if (text.empty()) return false;
  if (text.find('\n') != std::string_view::npos) return Text().find(text) != std::string::npos;
  return Find(text).has_value();
}

std::optional<Vterm_Screen::Position> Vterm_Screen::Find(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  for (int row = 1; row <= Rows; ++row) {
    Row_Cells cells = read_row(screen_, row);
    std::size_t at = cells.text.find(text);
    if (at == std::string::npos) continue;
    int column = 1;
    // column counts from 1 and the vector from 0, so column_start[column] is where the next column
    // begins. With starts 0, 2, 3, 4 and a match at byte 3, the loop stops at column 3. Equal
    // offsets carry it past the right half of a wide character.
    while (column < static_cast<int>(cells.column_start.size()) && cells.column_start[column] <= at)
      ++column;
    return Position{row, column};
  }
  return std::nullopt;
}

Vterm_Screen::Position Vterm_Screen::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return Position{pos.row + 1, pos.col + 1};
}

Vterm_Screen::Colour Vterm_Screen::Colour_At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  const VTermState* state = vterm_obtain_state(vterm_);
  Colour colour;
  colour.foreground = pc_colour(state, cell.fg, true);
  // Bold is how ANSI terminals show the PC's bright colours 8..15.
  if (cell.attrs.bold && colour.foreground >= 0 && colour.foreground < 8) colour.foreground += 8;
  colour.background = pc_colour(state, cell.bg, false);
  colour.blink = cell.attrs.blink != 0;
  return colour;
}

bool Vterm_Screen::Blank_At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 || cell.chars[0] == ' ';
}

// Rows are printed unstripped so that the right border lines up. Row numbers have at most two
// digits, so the padding to three never goes negative.
std::string Vterm_Screen::Dump() const {
  std::string dump = "    +" + std::string(Columns, '-') + "+\n";
  for (int row = 1; row <= Rows; ++row) {
    std::string number = std::to_string(row);
    dump +=
        std::string(3 - number.size(), ' ') + number + " |" + read_row(screen_, row).text + "|\n";
  }
  dump += "    +" + std::string(Columns, '-') + "+\n";
  Position cursor = Cursor();
  dump += "    cursor at row " + std::to_string(cursor.row) + ", column " +
          std::to_string(cursor.column) + "\n";
  return dump;
}

}  // namespace murk::test
