#pragma once

#include <string>
#include <string_view>

#include "text/screen_model.hpp"

namespace murk {

// The bytes for a terminal: code page 437 text (as UTF-8 when asked), the ANSI sequences for the
// PC's colours, cursor moves and clears, and a screen model that follows every one of them, so the
// colours and the cursor read back the same whether the sequences go out or not. The door and the
// converter's console both write through one; where the bytes go is theirs.
class Ansi_Output {
 public:
  enum class Colours {
    // Every change names both colours: a caller's terminal shows the PC's screen.
    Named,
    // The PC's grey on black is the terminal's own colours and black its own background, so the
    // lines around a coloured one look as the sysop's terminal shows text.
    Terminal,
    // No sequence goes out, only the text: a log or a pipe.
    None,
  };
  struct Options {
    Colours colours = Colours::Named;
    bool utf8 = false;  // code page 437 goes out as UTF-8
  };

  explicit Ansi_Output(Options options) : options_(options) {}

  // Code page 437 text, which may hold sequences of its own (an ANSI screen file).
  void Text(std::string_view text);
  // Bytes in the output's own character set already (a file name).
  void Untranslated(std::string_view bytes);
  // A sequence the terminal carries out: followed by the model, sent unless Colours::None.
  void Control(std::string_view sequence);

  // PC colours: foreground 0..15 (16 more blinks), background 0..7; others are ignored.
  void Foreground(int colour);
  void Background(int colour);
  // Both at once, in one sequence.
  void Set_Colours(int foreground, int background);
  void Go_To(int column, int row);
  void Clear_Screen();
  void Clear_To_End_Of_Line();

  const Screen_Model& Screen() const { return screen_; }
  Screen_Model& Screen() { return screen_; }

  bool Pending() const { return !out_.empty(); }
  // The bytes written since the last take, for the caller to send.
  std::string Take();
  // Forgets them (nobody is there to send them to).
  void Discard() { out_.clear(); }

 private:
  void set_colours(int foreground, int background);

  Options options_;
  Screen_Model screen_;
  std::string out_;
};

}  // namespace murk
