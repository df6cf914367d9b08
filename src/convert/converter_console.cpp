#include "convert/converter_console.hpp"

#include <algorithm>

#include "text/cp437.hpp"

namespace murk {

Converter_Console::Converter_Console(std::unique_ptr<Transport> transport,
                                     Converter_Console_Options options, const Signal_Watch* signals)
    : transport_(std::move(transport)), options_(options), signals_(signals) {}

Converter_Console::~Converter_Console() {
  Flush();
}

void Converter_Console::Flush() {
  if (out_.empty()) return;
  // A closed output (the sysop's pager quit) does not stop the conversion; the lines are lost.
  (void)transport_->Send(out_);
  out_.clear();
}

bool Converter_Console::Interrupted() const {
  return interrupted_ || (signals_ && signals_->Terminating());
}

void Converter_Console::Write(std::string_view text) {
  screen_.Feed(text);
  if (options_.utf8)
    out_ += Cp437_To_Utf8(text);
  else
    out_.append(text);
}

void Converter_Console::Write_Untranslated(std::string_view text) {
  screen_.Feed(text);
  out_.append(text);
}

// The screen model follows every sequence, so the colours and the cursor read back the same
// whether or not the sequences are sent.
void Converter_Console::emit_control(std::string_view sequence) {
  screen_.Feed(sequence);
  if (options_.colours) out_.append(sequence);
}

void Converter_Console::set_colours(int foreground, int background) {
  if (foreground == screen_.Foreground() && background == screen_.Background()) return;
  // The PC console's normal grey on black is the terminal's own default, and black the default
  // background, so the lines around a coloured one look as the sysop's terminal shows text.
  if (foreground == 7 && background == 0) {
    emit_control("\x1b[0m");
    return;
  }
  const int colour = foreground & 15;
  std::string code = "\x1b[0;";
  if (colour >= 8) code += "1;";
  if (foreground >= 16) code += "5;";
  code += std::to_string(30 + Pc_To_Ansi(colour));
  if (background != 0) code += ";" + std::to_string(40 + Pc_To_Ansi(background));
  emit_control(code + "m");
}

void Converter_Console::Foreground(int colour) {
  if (colour < 0 || colour > 31) return;
  set_colours(colour, screen_.Background());
}

void Converter_Console::Background(int colour) {
  if (colour < 0 || colour > 7) return;
  set_colours(screen_.Foreground(), colour);
}

void Converter_Console::Go_To(int column, int row) {
  column = std::clamp(column, 1, Screen_Model::Columns);
  row = std::clamp(row, 1, Screen_Model::Rows);
  emit_control("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void Converter_Console::Clear_Screen() {
  Background(0);
  emit_control("\x1b[2J\x1b[H");
}

void Converter_Console::Clear_To_End_Of_Line() {
  emit_control("\x1b[K");
}

char Converter_Console::Read_Key() {
  Flush();
  if (Interrupted()) return Ctrl_C;
  if (!options_.keys || input_ended_) return Key_Enter;
  for (;;) {
    std::string bytes;
    switch (transport_->Receive(bytes, -1)) {
      case Wait_Result::Input:
        if (bytes.empty()) continue;
        // One press, however many bytes its key sends (an arrow key sends three).
        if (bytes.find(Ctrl_C) != std::string::npos) interrupted_ = true;
        return interrupted_ ? Ctrl_C : bytes[0];
      case Wait_Result::Hangup:
        input_ended_ = true;
        return Key_Enter;
      case Wait_Result::Terminate:
        interrupted_ = true;
        return Ctrl_C;
      case Wait_Result::Timeout:
      case Wait_Result::Sysop_Exit:
        continue;
    }
  }
}

void Converter_Console::Door_Delay(int milliseconds) {
  Flush();
  if (milliseconds > 0) (void)transport_->Pause(milliseconds);
}

}  // namespace murk
