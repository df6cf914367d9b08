#pragma once

#include <set>
#include <string>
#include <string_view>

#include "console/dialogs.hpp"

namespace murk {

// The scripted form's dialogs: each question box is answered once. A box asked again means that
// the answer before was refused, and the message box that refused it tells why; without this the
// next answer, meant for another box, would be taken. Throws Script_Error.
class Answered_Once final : public Dialogs {
 public:
  explicit Answered_Once(Dialogs& answers) : answers_(answers) {}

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
  void once(std::string_view prompt);

  Dialogs& answers_;
  std::set<std::string> asked_;
  std::string last_message_;
};

}  // namespace murk
