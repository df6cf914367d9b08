/*
 * Passes every box on to the wrapped Dialogs and stops a script whose typed answer was refused.
 * Only the two input boxes are checked for repetition; message and button boxes may come up
 * repeatedly. The text of the latest message is kept, so that a repeated question can be reported
 * with the reason shown before it.
 */
#include "sysop/answered_once.hpp"

#include "console/scripted_dialogs.hpp"
#include "sysop/sysop_context.hpp"

namespace murk {

void Answered_Once::Dialog_Message(std::string_view title, std::string_view text) {
  last_message_ = std::string(text);
  answers_.Dialog_Message(title, text);
}

int Answered_Once::Dialog_Yes_No(std::string_view title, std::string_view text) {
  return answers_.Dialog_Yes_No(title, text);
}

int Answered_Once::Dialog_Ok_Cancel(std::string_view title, std::string_view text) {
  return answers_.Dialog_Ok_Cancel(title, text);
}

std::string Answered_Once::Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                             std::string_view default_text, int max_length,
                                             bool force_upper) {
  once(prompt);
  return answers_.Dialog_Input_Text(prompt, title, default_text, max_length, force_upper);
}

std::int32_t Answered_Once::Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                                std::int32_t default_value, std::int32_t minimum,
                                                std::int32_t maximum) {
  once(prompt);
  return answers_.Dialog_Input_Number(prompt, title, default_value, minimum, maximum);
}

// The prompt alone is the key, without the title. When INSTALL asks "Enter path to LORD
// directory:" a second time, insert() finds it already there, and the error carries the
// No_Lord_Text box shown in between, put on one line.
void Answered_Once::once(std::string_view prompt) {
  if (asked_.insert(std::string(prompt)).second) return;
  throw Script_Error("the answer to \"" + std::string(prompt) +
                     "\" was refused: " + One_Line(last_message_));
}

}  // namespace murk
