#include "platform/terminal_mode.hpp"

#include "platform/windows/windows_support.hpp"

// A Windows console in raw mode: keys come one at a time as typed, unechoed (Ctrl+C, Ctrl+Break
// and closing the window reach the program as console events); the output side
// takes the ANSI sequences the door sends (virtual-terminal processing) and shows bytes as code
// page 437, the PC character set of LORD's screens. Both sides are put back as they were.
namespace murk {

struct Raw_Terminal_Mode::Saved {
  bool input_saved = false;
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  UINT input_code_page = 0;
  bool output_saved = false;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD output_mode = 0;
  UINT output_code_page = 0;
};

bool Is_Terminal(int fd) {
  DWORD mode = 0;
  return ::GetConsoleMode(windows::Standard_Handle(fd), &mode) != 0;
}

bool Same_Stream(int fd, int other_fd) {
  // A process has one console at most; two handles of one pipe or file are the same handle here.
  if (Is_Terminal(fd) && Is_Terminal(other_fd)) return true;
  const HANDLE one = windows::Standard_Handle(fd);
  return one != INVALID_HANDLE_VALUE && one == windows::Standard_Handle(other_fd);
}

bool Takes_Escape_Sequences(int fd) {
  const HANDLE output = windows::Standard_Handle(fd);
  DWORD mode = 0;
  if (!::GetConsoleMode(output, &mode)) return true;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Consoles before Windows 10 version 1511 refuse the flag.
  if (!::SetConsoleMode(output,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return false;
  ::SetConsoleMode(output, mode);
  return true;
}

Raw_Terminal_Mode::Raw_Terminal_Mode(int fd) : fd_(fd) {
  auto saved = std::make_unique<Saved>();
  saved->input = windows::Standard_Handle(fd);
  if (::GetConsoleMode(saved->input, &saved->input_mode)) {
    saved->input_code_page = ::GetConsoleCP();
    // Processed input stays on: without line input it only makes Ctrl+C a console event, which
    // ends the program through its exit steps, as the sysop at the console expects.
    DWORD raw = (saved->input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                ENABLE_PROCESSED_INPUT;
    // Cursor and function keys as the escape sequences a terminal sends, where the console can.
    saved->input_saved = ::SetConsoleMode(saved->input, raw | ENABLE_VIRTUAL_TERMINAL_INPUT) ||
                         ::SetConsoleMode(saved->input, raw);
    if (saved->input_saved) ::SetConsoleCP(437);
  }
  // The output side also when the input is no console (a script feeding a sysop command).
  saved->output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (::GetConsoleMode(saved->output, &saved->output_mode)) {
    saved->output_saved = true;
    saved->output_code_page = ::GetConsoleOutputCP();
    ::SetConsoleMode(saved->output, saved->output_mode | ENABLE_PROCESSED_OUTPUT |
                                        ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    ::SetConsoleOutputCP(437);
  }
  if (saved->input_saved || saved->output_saved) saved_ = std::move(saved);
}

Raw_Terminal_Mode::~Raw_Terminal_Mode() {
  if (!saved_) return;
  if (saved_->input_saved) {
    ::SetConsoleMode(saved_->input, saved_->input_mode);
    ::SetConsoleCP(saved_->input_code_page);
  }
  if (saved_->output_saved) {
    ::SetConsoleMode(saved_->output, saved_->output_mode);
    ::SetConsoleOutputCP(saved_->output_code_page);
  }
}

}  // namespace murk
