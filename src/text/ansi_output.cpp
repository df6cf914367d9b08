/*
 * Builds terminal output in a buffer while feeding the same bytes to a screen model, whose current
 * colours decide whether a colour change needs a sequence at all. Callers collect the bytes with
 * Take, which leaves the buffer empty.
 */
#include "text/ansi_output.hpp"

#include <algorithm>
#include <utility>

#include "text/cp437.hpp"

namespace murk {

void Ansi_Output::Text(std::string_view text) {
  screen_.Feed(text);
  if (options_.utf8)
    out_ += Cp437_To_Utf8(text);
  else
    out_.append(text);
}

void Ansi_Output::Untranslated(std::string_view bytes) {
  screen_.Feed(bytes);
  out_.append(bytes);
}

// The model sees the sequence even when Colours::None keeps it, cursor moves included, out of the
// output.
void Ansi_Output::Control(std::string_view sequence) {
  screen_.Feed(sequence);
  if (options_.colours != Colours::None) out_.append(sequence);
}

void Ansi_Output::set_colours(int foreground, int background) {
  if (foreground == screen_.Foreground() && background == screen_.Background()) return;
  const bool named = options_.colours == Colours::Named;
  if (!named && foreground == 7 && background == 0) {
    Control("\x1b[0m");
    return;
  }
  const int colour = foreground & 15;
  // The leading 0 clears earlier bold and blink, so each sequence stands alone: foreground 20 is
  // colour 4 plus blink, giving "0;5;" before the colour number.
  std::string code = "\x1b[0;";
  if (colour >= 8) code += "1;";
  if (foreground >= 16) code += "5;";
  code += std::to_string(30 + Pc_To_Ansi(colour));
  if (named || background != 0) code += ";" + std::to_string(40 + Pc_To_Ansi(background));
  Control(code + "m");
}

void Ansi_Output::Set_Colours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7) return;
  set_colours(foreground, background);
}

void Ansi_Output::Foreground(int colour) {
  if (colour < 0 || colour > 31) return;
  set_colours(colour, screen_.Background());
}

void Ansi_Output::Background(int colour) {
  if (colour < 0 || colour > 7) return;
  set_colours(screen_.Foreground(), colour);
}

void Ansi_Output::Go_To(int column, int row) {
  column = std::clamp(column, 1, Screen_Model::Columns);
  row = std::clamp(row, 1, Screen_Model::Rows);
  // The sequence takes the row first: Go_To(5, 2) sends "2;5H".
  Control("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void Ansi_Output::Clear_Screen() {
  // Comes first because many terminals fill erased cells with the current background.
  Background(0);
  Control("\x1b[2J\x1b[H");
}

void Ansi_Output::Clear_To_End_Of_Line() {
  Control("\x1b[K");
}

std::string Ansi_Output::Take() {
  return std::exchange(out_, {});
}

}  // namespace murk
