#pragma once

#include <deque>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/dialogs.hpp"

namespace murk {

// One answer given beforehand to a question box (Yes/No, OK/Cancel, an input box).
struct Scripted_Answer {
  enum class Kind {
    First,   // Yes or OK; in an input box, OK with the default as it stands
    Second,  // No or Cancel
    Text,    // an input box: this text typed in place of the default, then OK
  };
  Kind kind = Kind::First;
  std::string text;

  static Scripted_Answer Yes() { return {Kind::First, {}}; }
  static Scripted_Answer Ok() { return {Kind::First, {}}; }
  static Scripted_Answer No() { return {Kind::Second, {}}; }
  static Scripted_Answer Cancel() { return {Kind::Second, {}}; }
  static Scripted_Answer Typed(std::string text) { return {Kind::Text, std::move(text)}; }
};

// A script that does not fit the dialogs asked: no answer left, a text for a Yes/No box, a number
// the box would refuse. The message names the dialog and says what is wrong, in one line.
class Script_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The dialogs answered from a list, in order, with nothing drawn: the scripted form of a
// full-screen command runs the same code with this in place of Console_Dialogs. Message boxes take
// no answer. Typed texts go through the same rules as typing into the box (cut to the maximum
// length, force-upper). Each dialog is written to `log` (when given) as plain lines: the title,
// the message lines indented, and the answer after "->".
//
//   Scripted_Dialogs dialogs({Scripted_Answer::Yes(), Scripted_Answer::Typed("/bbs/lord")},
//   &std::cout); Install(dialogs, ...);
class Scripted_Dialogs final : public Dialogs {
 public:
  // A dialog as it was shown, and what was answered ("Yes", "No", "OK", "Cancel", the text).
  struct Shown {
    std::string title;
    std::string text;  // the message, or the prompt of an input box
    std::string answer;
  };

  explicit Scripted_Dialogs(std::vector<Scripted_Answer> answers, std::ostream* log = nullptr);

  void Dialog_Message(std::string_view title, std::string_view text) override;
  int Dialog_Yes_No(std::string_view title, std::string_view text) override;
  int Dialog_Ok_Cancel(std::string_view title, std::string_view text) override;
  std::string Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                std::string_view default_text, int max_length,
                                bool force_upper) override;
  std::int32_t Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                   std::int32_t default_value, std::int32_t minimum,
                                   std::int32_t maximum) override;

  const std::vector<Shown>& Dialogs_Shown() const { return shown_; }
  std::size_t Answers_Left() const { return answers_.size(); }

 private:
  Scripted_Answer next(std::string_view title, std::string_view text);
  int choose(std::string_view title, std::string_view text, const char* first, const char* second);
  void record(std::string_view title, std::string_view text, std::string answer);

  std::deque<Scripted_Answer> answers_;
  std::ostream* log_;
  std::vector<Shown> shown_;
};

}  // namespace murk
