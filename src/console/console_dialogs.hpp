#pragma once

#include "console/console_screen.hpp"
#include "console/dialog_boxes.hpp"
#include "console/dialogs.hpp"

namespace murk {

// The dialogs as boxes on the local screen: modal, centred, putting back what they covered when
// they close. Keys: Tab, Shift+Tab and the arrows move the focus (in an input field Left, Right,
// Home, End, Backspace and Delete edit, and in a number field Up and Down step the number); Enter
// chooses the focused button and, in an input field, accepts as OK does; Alt and a button's
// letter chooses that button at once; Esc chooses OK in a message box and No or Cancel in the
// others.
class Console_Dialogs final : public Dialogs {
 public:
  explicit Console_Dialogs(Console_Screen& screen) : screen_(screen) {}

  void Dialog_Message(std::string_view title, std::string_view text) override;
  int Dialog_Yes_No(std::string_view title, std::string_view text) override;
  int Dialog_Ok_Cancel(std::string_view title, std::string_view text) override;
  std::string Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                std::string_view default_text, int max_length,
                                bool force_upper) override;
  std::int32_t Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                   std::int32_t default_value, std::int32_t minimum,
                                   std::int32_t maximum) override;

 private:
  int choose(std::string_view title, std::string_view text, std::vector<Button> buttons,
             int escape_choice);
  // The field's text when accepted (and, in a number box, when `check` takes it).
  std::optional<std::string> input(std::string_view prompt, std::string_view title,
                                   Text_Field field, std::optional<Number_Range> range);

  Console_Screen& screen_;
};

}  // namespace murk
