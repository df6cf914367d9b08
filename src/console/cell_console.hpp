#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "console/console_screen.hpp"

namespace murk {

// A Console_Screen kept as cells in memory: the screen's 80 x 24 characters and colours, and the
// windows open over it, each with cells of its own. What shows is the top window's cell where one
// covers the place, the screen's cell elsewhere; closing a window shows again what it covered,
// since nothing beneath was touched. A console that draws cell by cell (the Windows console, the
// tests' console in memory) builds on this and shows At() and Cursor() at every wait.
class Cell_Console : public Console_Screen {
 public:
  struct Cell {
    char character = ' ';
    Screen_Colour colour;
    bool operator==(const Cell&) const = default;
  };

  Cell_Console();
  ~Cell_Console() override;

  std::unique_ptr<Console_Window> Open_Window(int column, int row, int width, int height,
                                              Screen_Colour colour) final;

  // What shows at a place (columns and rows from 1), windows over the screen.
  Cell At(int column, int row) const;
  // Where the cursor shows, as column and row from 1: the screen's own position while no window
  // is open, else the top window's cursor; nothing while that one is hidden.
  std::optional<std::pair<int, int>> Cursor() const;
  int Open_Windows() const { return static_cast<int>(windows_.size()); }

  struct Window;  // an open window; public only for the source file

 protected:
  void Put_Cell(int column, int row, unsigned char byte, int foreground, int background) final;
  void Scroll_Up(int foreground, int background) final;

 private:
  std::array<std::array<Cell, Columns>, Rows> cells_{};
  std::vector<Window*> windows_;  // the top one last
};

}  // namespace murk
