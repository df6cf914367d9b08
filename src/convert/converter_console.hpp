#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/signals.hpp"
#include "text/ansi_output.hpp"
#include "text/terminal.hpp"
#include "text/transport.hpp"

namespace murk {

struct Converter_Console_Options {
  // The output is a terminal: colours and the screen clear are sent as ANSI sequences. Otherwise
  // only the text goes out, so a log or a pipe gets plain lines.
  bool colours = false;
  // Translate code page 437 to UTF-8 on the way out.
  bool utf8 = false;
  // The input is a terminal: a pause waits for a key. Otherwise (a script, a pipe, /dev/null)
  // nothing is read and pauses pass at once.
  bool keys = false;
  // The input is a terminal in raw mode, where Ctrl-C is a key rather than a signal: it is looked
  // for between records too (keys implies it).
  bool ctrl_c_is_a_key = false;
};

// The converter's local console: plain lines, each written as it ends, the coded-text layer's
// colours where a line holds colour codes, and the key a pause waits for. The sysop's Ctrl-C at a
// pause and the signals that end a program (through `signals`, when given) count as an
// interruption.
class Converter_Console final : public Terminal {
 public:
  Converter_Console(std::unique_ptr<Transport> transport, Converter_Console_Options options,
                    const Signal_Watch* signals = nullptr);
  ~Converter_Console() override;
  Converter_Console(const Converter_Console&) = delete;
  Converter_Console& operator=(const Converter_Console&) = delete;

  void Write(std::string_view text) override;
  // Text already in the output's own character set (a file name), written without translation.
  void Write_Untranslated(std::string_view text);
  void Foreground(int colour) override;
  void Background(int colour) override;
  int Current_Foreground() const override { return output_.Screen().Foreground(); }
  int Current_Background() const override { return output_.Screen().Background(); }
  void Go_To(int column, int row) override;
  int Column() const override { return output_.Screen().Column(); }
  int Row() const override { return output_.Screen().Row(); }
  void Clear_Screen() override;
  void Clear_To_End_Of_Line() override;

  // Waits for one key press and returns its first byte. Returns Key_Enter at once when keys are
  // not read or the input has ended, and Ctrl_C when the program is being interrupted.
  char Read_Key() override;
  bool Key_Waiting() override { return false; }
  void Door_Delay(int milliseconds) override;
  void Redraw_Status_Line() override {}

  void Flush();
  // Looks, without waiting, at what the sysop typed meanwhile: a Ctrl-C there interrupts as one at
  // a pause does, and any other key is kept for the next pause.
  void Look_For_Interrupt();
  // Ctrl-C came, or a signal asked the program to end.
  bool Interrupted() const;

  static constexpr char Ctrl_C = '\x03';

 private:
  std::unique_ptr<Transport> transport_;
  Converter_Console_Options options_;
  const Signal_Watch* signals_;
  Ansi_Output output_;
  std::string typed_;  // keys typed between pauses, for the next one
  bool input_ended_ = false;
  bool interrupted_ = false;
};

}  // namespace murk
