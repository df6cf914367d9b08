#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "console/cell_console.hpp"
#include "console/glyphs.hpp"
#include "console/local_console.hpp"
#include "platform/clock.hpp"
#include "platform/console_device.hpp"
#include "platform/net.hpp"
#include "text/program_end.hpp"

// The local console on Windows: the screen and its windows kept as cells (Cell_Console) and shown
// on a console screen buffer of the program's own, row by row where they changed, at every wait.
// Keys come as the console's key events, so there is no Esc delay to wait out.
namespace murk {
namespace {

class Windows_Console final : public Cell_Console {
 public:
  Windows_Console(Signal_Watch& signals, Console_Options options)
      : signals_(signals), options_(options), device_(Columns, Rows) {
    // The rest of a console bigger than 80 x 24 stays blank (the device cleared it); only the
    // screen's own rows are drawn.
    shown_.fill(Console_Cell{u'\0', 0});
    Clear_Screen();
  }

  bool Key_Waiting() override {
    if (keys_.empty()) take_keys();
    return !keys_.empty();
  }

  void Door_Delay(int milliseconds) override {
    flush();
    const auto wait_ms = static_cast<std::int64_t>(milliseconds * options_.delay_scale);
    const std::int64_t deadline = Monotonic_Ms() + wait_ms;
    for (std::int64_t left = wait_ms; left > 0; left = deadline - Monotonic_Ms()) {
      if (signals_.Terminating()) end_program();
      if (Wait_Until_Ready(-1, false, signals_.Fd(), static_cast<int>(left)) == Ready::Signal &&
          signals_.Take() == Signal_Watch::Event::Terminate)
        end_program();
    }
  }

  Key Read_Console_Key() override {
    flush();
    for (;;) {
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        if (key.kind == Key::Kind::Interrupt) end_program();
        return key;
      }
      if (signals_.Terminating()) end_program();
      switch (device_.Wait_For_Input(signals_.Fd(), -1)) {
        case Ready::Yes:
          take_keys();
          break;
        case Ready::Signal:
          if (signals_.Take() == Signal_Watch::Event::Terminate) end_program();
          break;
        case Ready::Timeout:
          break;
        case Ready::Closed:
          end_program();
      }
    }
  }

  void Error_Tone() override { device_.Beep(); }

 protected:
  void Bell() override { device_.Beep(); }

 private:
  [[noreturn]] static void end_program() { throw Program_End{Interrupted_Exit_Code}; }

  void take_keys() {
    presses_.clear();
    if (!device_.Take_Keys(presses_)) end_program();  // the console is gone
    for (const Console_Key_Press& press : presses_)
      if (std::optional<Key> key = Key_Of(press)) keys_.push_back(*key);
  }

  // Shows what was drawn: the rows that changed since the last time, and the cursor.
  void flush() {
    std::array<Console_Cell, Columns * Rows> now;
    for (int row = 1; row <= Rows; ++row)
      for (int column = 1; column <= Columns; ++column) {
        const Cell cell = At(column, row);
        now[static_cast<std::size_t>((row - 1) * Columns + column - 1)] = {
            static_cast<char16_t>(Cp437_Glyph(static_cast<unsigned char>(cell.character))),
            // A console shows no blinking: the colour stays, steady.
            static_cast<std::uint8_t>((cell.colour.foreground & 15) |
                                      ((cell.colour.background & 7) << 4))};
      }
    int first = Rows;
    int last = -1;
    for (int row = 0; row < Rows; ++row) {
      const auto begin = static_cast<std::size_t>(row * Columns);
      if (!std::equal(now.begin() + begin, now.begin() + begin + Columns, shown_.begin() + begin)) {
        first = std::min(first, row);
        last = row;
      }
    }
    if (last >= first) {
      device_.Draw(std::span(now).subspan(static_cast<std::size_t>(first * Columns),
                                          static_cast<std::size_t>((last - first + 1) * Columns)),
                   Columns, first, last - first + 1);
      shown_ = now;
    }
    if (const std::optional<std::pair<int, int>> cursor = Cursor())
      device_.Show_Cursor(cursor->first - 1, cursor->second - 1);
    else
      device_.Hide_Cursor();
  }

  Signal_Watch& signals_;
  Console_Options options_;
  Console_Device device_;
  std::array<Console_Cell, Columns * Rows> shown_;
  std::vector<Console_Key_Press> presses_;
  std::deque<Key> keys_;
};

}  // namespace

std::unique_ptr<Console_Screen> Open_Local_Console(Signal_Watch& signals, Console_Options options) {
  try {
    return std::make_unique<Windows_Console>(signals, options);
  } catch (const Console_Device_Error& error) {
    throw Console_Error(error.what());
  }
}

}  // namespace murk
