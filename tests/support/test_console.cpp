/*
 * Answers the program's screen and keyboard calls from memory. Press and Type queue keys in keys_,
 * and Read_Console_Key hands them out oldest first. Windows write into cells of their own and
 * stand in windows_ in opening order, the last one on top, so closing one uncovers what lay under
 * it. At merges both layers, and Row_Text and Text are built on it. Screen positions count from 1,
 * positions inside a window from 0. The console must outlive its windows, as their destructors
 * reach back into it.
 */
#include "support/test_console.hpp"

#include <algorithm>

#include "text/program_end.hpp"

namespace murk::test {

// Names are matched exactly, case included: "Enter" is a key, while "enter" matches no rule and
// throws.
Key Key_Named(std::string_view name) {
  using Kind = Key::Kind;
  static const std::pair<std::string_view, Kind> names[] = {{"Tab", Kind::Tab},
                                                            {"BTab", Kind::Back_Tab},
                                                            {"Enter", Kind::Enter},
                                                            {"Escape", Kind::Escape},
                                                            {"Up", Kind::Up},
                                                            {"Down", Kind::Down},
                                                            {"Left", Kind::Left},
                                                            {"Right", Kind::Right},
                                                            {"Home", Kind::Home},
                                                            {"End", Kind::End},
                                                            {"BSpace", Kind::Backspace},
                                                            {"DC", Kind::Delete},
                                                            {"C-c", Kind::Interrupt}};
  for (const auto& [key_name, kind] : names)
    if (name == key_name) return Key::Of(kind);
  if (name == "Space") return Key::Char(' ');
  // Exactly three characters are required, so "M-o" gives Alt_Of('o') but "M-Tab" falls through to
  // the throw.
  if (name.size() == 3 && name.substr(0, 2) == "M-") return Key::Alt_Of(name[2]);
  if (name.size() == 1) return Key::Char(name[0]);
  throw std::invalid_argument("no key is named \"" + std::string(name) + "\"");
}

struct Test_Console::Window final : public Console_Window {
  // The size is clamped before the position, whose limit depends on it; this relies on width and
  // height being declared before left and top. On 80 columns, column 70 with width 20 gives left =
  // 61, so the window ends at column 80.
  Window(Test_Console& owner, int column, int row, int columns, int rows, Screen_Colour colour)
      : console(owner),
        width(std::clamp(columns, 1, Columns)),
        height(std::clamp(rows, 1, Rows)),
        left(std::clamp(column, 1, Columns - width + 1)),
        top(std::clamp(row, 1, Rows - height + 1)),
        cells(static_cast<std::size_t>(width * height), Cell{' ', colour}) {
    console.windows_.push_back(this);
  }
  ~Window() override { std::erase(console.windows_, this); }

  // Text is clipped rather than wrapped. Characters left of the window still advance the column:
  // "abcd" put at column -2 shows "cd" from column 0.
  void Put(int row, int column, std::string_view text, Screen_Colour colour) override {
    if (row < 0 || row >= height) return;
    for (char c : text) {
      if (column >= width) break;
      if (column >= 0) cells[Index(row, column)] = {c, colour};
      ++column;
    }
  }
  void Place_Cursor(int row, int column) override {
    cursor = {std::clamp(column, 0, width - 1), std::clamp(row, 0, height - 1)};
  }
  void Hide_Cursor() override { cursor.reset(); }

  // The cell of a row and column in the window, from 0.
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column);
  }

  bool Covers(int column, int row) const {
    return column >= left && column < left + width && row >= top && row < top + height;
  }

  Test_Console& console;
  int width;
  int height;
  int left;
  int top;
  std::vector<Cell> cells;
  std::optional<std::pair<int, int>> cursor;  // in the window, from 0
};

Test_Console::Test_Console() = default;
Test_Console::~Test_Console() = default;

Test_Console& Test_Console::Press(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    keys_.push_back(Key_Named(name));
  return *this;
}

Test_Console& Test_Console::Type(std::string_view text) {
  for (char c : text)
    keys_.push_back(Key::Char(c));
  return *this;
}

// The hook runs before the queue is tested, so it sees the screen even on the wait that ends in
// Out_Of_Keys. An interrupt key is taken off the queue before Program_End is thrown.
Key Test_Console::Read_Console_Key() {
  if (on_wait_) on_wait_();
  if (keys_.empty())
    throw Out_Of_Keys("the program waits for a key after the last key of the test");
  const Key key = keys_.front();
  keys_.pop_front();
  if (key.kind == Key::Kind::Interrupt) throw Program_End{Interrupted_Exit_Code};
  return key;
}

std::unique_ptr<Console_Window> Test_Console::Open_Window(int column, int row, int width,
                                                          int height, Screen_Colour colour) {
  return std::make_unique<Window>(*this, column, row, width, height, colour);
}

void Test_Console::Put_Cell(int column, int row, unsigned char byte, int foreground,
                            int background) {
  cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = {
      static_cast<char>(byte), {foreground, background}};
}

// The old top row is rotated to the bottom and then blanked in the given colours. Open windows
// stay where they are.
void Test_Console::Scroll_Up(int foreground, int background) {
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back().fill(Cell{' ', {foreground, background}});
}

// The search runs from the newest window down, so where two overlap the later one hides the
// earlier.
Test_Console::Cell Test_Console::At(int column, int row) const {
  for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) {
    const Window& w = **window;
    if (w.Covers(column, row)) return w.cells[w.Index(row - w.top, column - w.left)];
  }
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string Test_Console::Row_Text(int row) const {
  std::string text;
  for (int column = 1; column <= Columns; ++column)
    text += At(column, row).character;
  // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Test_Console::Text() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row)
    text += Row_Text(row) + "\n";
  return text;
}

// Only the top window counts: if its cursor is hidden, nothing is returned, even when a window
// beneath has one. Offsets from 0 added to an origin from 1 give screen positions from 1.
std::optional<std::pair<int, int>> Test_Console::Cursor() const {
  if (windows_.empty()) return std::pair{Column(), Row()};
  const Window& top = *windows_.back();
  if (!top.cursor) return std::nullopt;
  return std::pair{top.left + top.cursor->first, top.top + top.cursor->second};
}

}  // namespace murk::test
