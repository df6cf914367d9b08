#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The five dialogs through which the sysop's programs talk to the sysop. Command code takes a
// Dialogs& and so runs the same steps on the console (Console_Dialogs, console_dialogs.hpp) or
// from answers given beforehand without drawing (Scripted_Dialogs, scripted_dialogs.hpp).
//
// Every text is code page 437. A message text is cut at 255 characters and each '|' in it ends a
// line. Titles show in the box's top border; an empty title leaves the border plain.
namespace murk {

// The choice results: the button's number in the order drawn. A caller tests for 1 only.
inline constexpr int Choice_Yes = 1;
inline constexpr int Choice_Ok = 1;
inline constexpr int Choice_No = 2;
inline constexpr int Choice_Cancel = 2;

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // OK only.
  virtual void Dialog_Message(std::string_view title, std::string_view text) = 0;
  // 1 for Yes, 2 for No (and Esc).
  virtual int Dialog_Yes_No(std::string_view title, std::string_view text) = 0;
  // 1 for OK, 2 for Cancel (and Esc).
  virtual int Dialog_Ok_Cancel(std::string_view title, std::string_view text) = 0;
  // The text accepted, or `default_text` unchanged when the box is abandoned. At most
  // `max_length` (1..255) characters; with `force_upper` and a maximum of 30 or less, letters
  // are upper-cased as they are typed.
  virtual std::string Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                        std::string_view default_text, int max_length,
                                        bool force_upper) = 0;
  // A number in minimum..maximum, or `default_value` unchanged when the box is abandoned. A text
  // that is no number or is out of range is refused with a message and the box stays open.
  virtual std::int32_t Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                           std::int32_t default_value, std::int32_t minimum,
                                           std::int32_t maximum) = 0;
};

}  // namespace murk
