#include "platform/console_device.hpp"

#include <algorithm>
#include <string>

#include "platform/windows/windows_support.hpp"

namespace murk {

struct Console_Device::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE own_buffer = INVALID_HANDLE_VALUE;  // the console's screen buffer, shown again at the end
  HANDLE buffer = INVALID_HANDLE_VALUE;      // ours
  DWORD input_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  int columns = 0;
  int rows = 0;
  std::vector<CHAR_INFO> drawn;  // what Draw hands the console, kept to save an allocation
  // What the console's window showed, and where its cursor was: written back at the end, for a
  // console (Wine's on a terminal) that does not draw its own buffer again when it is shown.
  std::vector<CHAR_INFO> own_cells;
  SMALL_RECT own_window{};
  COORD own_cursor{};
};

namespace {

std::string size_text(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

// The key of a key-down event, or false for a key that is none of ours (Shift alone, F1, ...).
bool key_of(const KEY_EVENT_RECORD& event, Console_Key_Press& key) {
  using Name = Console_Key_Press::Name;
  const DWORD state = event.dwControlKeyState;
  key.shift = (state & SHIFT_PRESSED) != 0;
  key.control = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  key.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  key.character = 0;
  switch (event.wVirtualKeyCode) {
    case VK_RETURN:
      key.name = Name::Enter;
      return true;
    case VK_ESCAPE:
      key.name = Name::Escape;
      return true;
    case VK_TAB:
      key.name = Name::Tab;
      return true;
    case VK_UP:
      key.name = Name::Up;
      return true;
    case VK_DOWN:
      key.name = Name::Down;
      return true;
    case VK_LEFT:
      key.name = Name::Left;
      return true;
    case VK_RIGHT:
      key.name = Name::Right;
      return true;
    case VK_HOME:
      key.name = Name::Home;
      return true;
    case VK_END:
      key.name = Name::End;
      return true;
    case VK_BACK:
      key.name = Name::Backspace;
      return true;
    case VK_DELETE:
      key.name = Name::Delete;
      return true;
    default:
      break;
  }
  const wchar_t typed = event.uChar.UnicodeChar;
  // Half of a character beyond the plane: none that code page 437 has.
  if (typed == 0 || (typed >= 0xD800 && typed <= 0xDFFF)) return false;
  key.name = Name::Character;
  key.character = static_cast<char32_t>(typed);
  return true;
}

}  // namespace

Console_Device::Console_Device(int min_columns, int min_rows) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (!::GetConsoleMode(s.input, &s.input_mode))
    throw Console_Device_Error("standard input is no console");
  s.own_buffer = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(s.own_buffer, &info))
    throw Console_Device_Error("standard output is no console");
  // What the window shows, not the buffer behind it (which may hold thousands of rows).
  s.columns = info.srWindow.Right - info.srWindow.Left + 1;
  s.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (s.columns < min_columns || s.rows < min_rows)
    throw Console_Device_Error("the console is " + size_text(s.columns, s.rows) +
                               " characters; it must be at least " +
                               size_text(min_columns, min_rows));

  s.own_window = info.srWindow;
  s.own_cursor = info.dwCursorPosition;
  s.own_cells.resize(static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows));
  SMALL_RECT read = s.own_window;
  if (!::ReadConsoleOutputW(s.own_buffer, s.own_cells.data(),
                            COORD{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)},
                            COORD{0, 0}, &read))
    s.own_cells.clear();

  s.buffer =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s.buffer == INVALID_HANDLE_VALUE)
    throw Console_Device_Error("the console gives no screen buffer (Windows error " +
                               std::to_string(::GetLastError()) + ")");
  // No rows beyond the window: nothing to scroll to. A console that keeps the window's size
  // as it is leaves the buffer as big as it made it.
  const COORD size{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)};
  ::SetConsoleScreenBufferSize(s.buffer, size);
  const SMALL_RECT window{0, 0, static_cast<SHORT>(s.columns - 1), static_cast<SHORT>(s.rows - 1)};
  ::SetConsoleWindowInfo(s.buffer, TRUE, &window);
  DWORD filled = 0;
  const DWORD cells = static_cast<DWORD>(s.columns) * static_cast<DWORD>(s.rows);
  ::FillConsoleOutputCharacterW(s.buffer, L' ', cells, COORD{0, 0}, &filled);
  ::FillConsoleOutputAttribute(s.buffer, 0x07, cells, COORD{0, 0}, &filled);
  if (!::SetConsoleActiveScreenBuffer(s.buffer)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(s.buffer);
    throw Console_Device_Error("the console shows no other screen buffer (Windows error " +
                               std::to_string(error) + ")");
  }
  s.input_code_page = ::GetConsoleCP();
  s.output_code_page = ::GetConsoleOutputCP();
  // Keys one by one, unechoed; Ctrl+C as a key (no processed input); no mouse selection that
  // would stop the program's output (the extended flags without quick edit).
  ::SetConsoleMode(s.input, ENABLE_EXTENDED_FLAGS);
}

Console_Device::~Console_Device() {
  State& s = *state_;
  ::SetConsoleMode(s.input, s.input_mode);
  ::SetConsoleActiveScreenBuffer(s.own_buffer);
  ::CloseHandle(s.buffer);
  if (!s.own_cells.empty()) {
    SMALL_RECT window = s.own_window;
    ::WriteConsoleOutputW(s.own_buffer, s.own_cells.data(),
                          COORD{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)},
                          COORD{0, 0}, &window);
  }
  ::SetConsoleCursorPosition(s.own_buffer, s.own_cursor);
  ::SetConsoleCP(s.input_code_page);
  ::SetConsoleOutputCP(s.output_code_page);
}

int Console_Device::Columns() const {
  return state_->columns;
}

int Console_Device::Rows() const {
  return state_->rows;
}

void Console_Device::Draw(std::span<const Console_Cell> cells, int columns, int first_row,
                          int rows) {
  State& s = *state_;
  s.drawn.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    s.drawn[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
    s.drawn[i].Attributes = cells[i].attribute;
  }
  SMALL_RECT region{0, static_cast<SHORT>(first_row), static_cast<SHORT>(columns - 1),
                    static_cast<SHORT>(first_row + rows - 1)};
  ::WriteConsoleOutputW(s.buffer, s.drawn.data(),
                        COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &region);
}

void Console_Device::Show_Cursor(int column, int row) {
  State& s = *state_;
  ::SetConsoleCursorPosition(s.buffer, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  ::SetConsoleCursorInfo(s.buffer, &cursor);
}

void Console_Device::Hide_Cursor() {
  CONSOLE_CURSOR_INFO cursor{25, FALSE};
  ::SetConsoleCursorInfo(state_->buffer, &cursor);
}

void Console_Device::Beep() {
  // The console's own bell, as a terminal rings it: the character is not shown.
  DWORD written = 0;
  ::WriteConsoleW(state_->buffer, L"\a", 1, &written, nullptr);
}

Ready Console_Device::Wait_For_Input(int signal_fd, int timeout_ms) {
  HANDLE handles[2] = {state_->input, nullptr};
  DWORD count = 1;
  const SOCKET signal = signal_fd >= 0 ? windows::Int_To_Socket(signal_fd) : INVALID_SOCKET;
  WSAEVENT signalled = WSA_INVALID_EVENT;
  if (signal != INVALID_SOCKET) {
    // The socket's readiness as an event the wait can take beside the console's; a byte already
    // waiting in it sets the event at once.
    signalled = ::WSACreateEvent();
    if (signalled != WSA_INVALID_EVENT &&
        ::WSAEventSelect(signal, signalled, FD_READ | FD_CLOSE) == 0)
      handles[count++] = signalled;
  }
  const DWORD result = ::WaitForMultipleObjects(
      count, handles, FALSE, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
  if (signalled != WSA_INVALID_EVENT) {
    ::WSAEventSelect(signal, nullptr, 0);
    ::WSACloseEvent(signalled);
  }
  if (result == WAIT_OBJECT_0) return Ready::Yes;
  if (result == WAIT_OBJECT_0 + 1) return Ready::Signal;
  if (result == WAIT_TIMEOUT) return Ready::Timeout;
  return Ready::Closed;
}

bool Console_Device::Take_Keys(std::vector<Console_Key_Press>& keys) {
  HANDLE input = state_->input;
  for (;;) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, records, std::min<DWORD>(waiting, 64), &read)) return false;
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      Console_Key_Press key;
      if (!key_of(records[i].Event.KeyEvent, key)) continue;
      for (WORD n = std::max<WORD>(1, records[i].Event.KeyEvent.wRepeatCount); n > 0; --n)
        keys.push_back(key);
    }
  }
}

}  // namespace murk
