/*
 * Keeps the screen and the windows over it as cells, and works out on demand what shows at a
 * place. A Window enters itself in the console's windows_ list when built and leaves it when
 * destroyed, so the list order is the stacking order. The list holds plain pointers to windows
 * that the callers of Open_Window own, so the console must outlive them. Put_Cell and Scroll_Up
 * change only the screen's own cells, even under an open window; At and Cursor put the two layers
 * together.
 */
#include "console/cell_console.hpp"

#include <algorithm>
#include <string_view>

namespace murk {

struct Cell_Console::Window final : public Console_Window {
  // The size is clamped before the place, so the window lies wholly on the screen: width 20 asked
  // for at column 70 moves to column 61.
  Window(Cell_Console& owner, int column, int row, int columns, int rows, Screen_Colour colour)
      : console(owner),
        width(std::clamp(columns, 1, Columns)),
        height(std::clamp(rows, 1, Rows)),
        left(std::clamp(column, 1, Columns - width + 1)),
        top(std::clamp(row, 1, Rows - height + 1)),
        cells(static_cast<std::size_t>(width * height), Cell{' ', colour}) {
    console.windows_.push_back(this);
  }
  ~Window() override { std::erase(console.windows_, this); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Put(int row, int column, std::string_view text, Screen_Colour colour) override {
    if (row < 0 || row >= height) return;
    // Characters left of the window are skipped but still advance the column: "abcd" put at column
    // -2 shows "cd" from column 0.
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

  Cell_Console& console;
  // The initialisers of left and top use width and height, so these two must stay declared first.
  int width;
  int height;
  int left;  // on the screen, from 1
  int top;
  std::vector<Cell> cells;
  std::optional<std::pair<int, int>> cursor;  // column and row in the window, from 0
};

Cell_Console::Cell_Console() = default;
Cell_Console::~Cell_Console() = default;

std::unique_ptr<Console_Window> Cell_Console::Open_Window(int column, int row, int width,
                                                          int height, Screen_Colour colour) {
  return std::make_unique<Window>(*this, column, row, width, height, colour);
}

Cell_Console::Cell Cell_Console::At(int column, int row) const {
  for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) {
    const Window& w = **window;
    if (w.Covers(column, row)) return w.cells[w.Index(row - w.top, column - w.left)];
  }
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::optional<std::pair<int, int>> Cell_Console::Cursor() const {
  if (windows_.empty()) return std::pair{Column(), Row()};
  const Window& top = *windows_.back();
  if (!top.cursor) return std::nullopt;
  return std::pair{top.left + top.cursor->first, top.top + top.cursor->second};
}

void Cell_Console::Put_Cell(int column, int row, unsigned char byte, int foreground,
                            int background) {
  cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = {
      static_cast<char>(byte), {foreground, background}};
}

void Cell_Console::Scroll_Up(int foreground, int background) {
  // The old top row lands at the bottom, where the fill then blanks it.
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back().fill(Cell{' ', {foreground, background}});
}

}  // namespace murk
