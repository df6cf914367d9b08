/*
 * Feeds text, colours and cursor moves into an output encoder and sends the pending bytes through
 * a transport when a written text holds a line feed, before a key wait or a delay, and on
 * destruction. Keys found between pauses are held until the next pause takes them. The interrupted
 * and input-ended flags are never reset here, so once either is set, later pauses return without
 * waiting.
 */
#include "convert/converter_console.hpp"

#include <utility>

namespace murk {

Converter_Console::Converter_Console(std::unique_ptr<Transport> transport,
                                     Converter_Console_Options options, const Signal_Watch* signals)
    : transport_(std::move(transport)),
      options_(options),
      signals_(signals),
      output_(
          {.colours = options.colours ? Ansi_Output::Colours::Terminal : Ansi_Output::Colours::None,
           .utf8 = options.utf8}) {}

Converter_Console::~Converter_Console() {
  // Members are destroyed after this body, so the transport still exists to carry an unfinished
  // line.
  Flush();
}

void Converter_Console::Flush() {
  if (!output_.Pending()) return;
  // A closed output (the sysop's pager quit) does not stop the conversion; the lines are lost.
  (void)transport_->Send(output_.Take());
}

bool Converter_Console::Interrupted() const {
  return interrupted_ || (signals_ && signals_->Terminating());
}

void Converter_Console::Write(std::string_view text) {
  output_.Text(text);
  // Each line goes out as it ends, so the sysop sees the conversion as it goes.
  if (text.find('\n') != std::string_view::npos) Flush();
}

void Converter_Console::Write_Untranslated(std::string_view text) {
  // Does not flush, even on a line feed; the text waits for the next flush.
  output_.Untranslated(text);
}

void Converter_Console::Foreground(int colour) {
  output_.Foreground(colour);
}

void Converter_Console::Background(int colour) {
  output_.Background(colour);
}

void Converter_Console::Go_To(int column, int row) {
  output_.Go_To(column, row);
}

void Converter_Console::Clear_Screen() {
  output_.Clear_Screen();
}

void Converter_Console::Clear_To_End_Of_Line() {
  output_.Clear_To_End_Of_Line();
}

void Converter_Console::Look_For_Interrupt() {
  // Without either option the input is left unread, so a pipe's bytes are not consumed.
  if (!(options_.keys || options_.ctrl_c_is_a_key) || input_ended_ || interrupted_) return;
  std::string bytes;
  switch (transport_->Receive(bytes, 0)) {
    case Wait_Result::Input:
      if (bytes.find(Ctrl_C) != std::string::npos)
        interrupted_ = true;
      else
        typed_ += bytes;
      return;
    case Wait_Result::Hangup:
      input_ended_ = true;
      return;
    case Wait_Result::Terminate:
      interrupted_ = true;
      return;
    case Wait_Result::Timeout:
    case Wait_Result::Sysop_Exit:
      return;
  }
}

char Converter_Console::Read_Key() {
  Flush();
  // Tested before the keys option, so an interruption is reported even where pauses pass at once.
  if (Interrupted()) return Ctrl_C;
  if (!options_.keys) return Key_Enter;
  if (!typed_.empty()) {
    // Typed ahead: one press, as at the pause itself.
    const char key = typed_.front();
    // Drops the rest too: "abc" typed ahead returns 'a' and satisfies one pause, not three.
    typed_.clear();
    return key;
  }
  if (input_ended_) return Key_Enter;
  for (;;) {
    std::string bytes;
    switch (transport_->Receive(bytes, -1)) {
      case Wait_Result::Input:
        if (bytes.empty()) continue;
        // One press, however many bytes its key sends (an arrow key sends three).
        if (bytes.find(Ctrl_C) != std::string::npos) interrupted_ = true;
        // Ctrl-C wins wherever it stands in the bytes: 'x' followed by Ctrl-C returns Ctrl_C.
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
