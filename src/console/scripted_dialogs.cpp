/*
 * Answers dialogs from a queue instead of a screen. Each question takes the front answer through
 * next, checks that it suits the box, and passes the outcome to record, which writes the log and
 * keeps the dialog for Dialogs_Shown. Message boxes skip the queue and are only recorded. An
 * answer that does not fit throws Script_Error before record is reached, so the failed dialog
 * appears in neither the log nor the list, though its answer is already used up.
 */
#include "console/scripted_dialogs.hpp"

#include <algorithm>
#include <ostream>

#include "console/dialog_boxes.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Only spaces are trimmed. For "  ab " the first letter is at 2 and the last at 3, so 3 - 2 + 1
  // = 2 characters are kept.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "the dialog " Player Search " (Enter full or partial name:)", for messages.
std::string dialog_name(std::string_view title, std::string_view text) {
  std::string first_line = Message_Lines(text).front();
  std::string name = "the dialog";
  if (!trimmed(title).empty()) name += " \"" + trimmed(title) + "\"";
  if (!trimmed(first_line).empty()) name += " (" + trimmed(first_line) + ")";
  return name;
}

std::string upper_letters(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// The log is held as a bare pointer, so the stream must outlive this object; null means no log.
Scripted_Dialogs::Scripted_Dialogs(std::vector<Scripted_Answer> answers, std::ostream* log)
    : answers_(answers.begin(), answers.end()), log_(log) {}

void Scripted_Dialogs::Dialog_Message(std::string_view title, std::string_view text) {
  record(title, text, "OK");
}

int Scripted_Dialogs::Dialog_Yes_No(std::string_view title, std::string_view text) {
  return choose(title, text, "Yes", "No");
}

int Scripted_Dialogs::Dialog_Ok_Cancel(std::string_view title, std::string_view text) {
  return choose(title, text, "OK", "Cancel");
}

std::string Scripted_Dialogs::Dialog_Input_Text(std::string_view prompt, std::string_view title,
                                                std::string_view default_text, int max_length,
                                                bool force_upper) {
  const Scripted_Answer answer = next(title, prompt);
  // Clamping keeps the length positive before it is converted to an unsigned size below, where a
  // negative one would turn into a huge count.
  max_length = std::clamp(max_length, 1, static_cast<int>(Short_String_Length));
  std::string result;
  switch (answer.kind) {
    case Scripted_Answer::Kind::Second:
      record(title, prompt, "Cancel");
      // Cancel hands back the default whole, even when it is longer than max_length; accepting it
      // with OK cuts it.
      return std::string(default_text);
    case Scripted_Answer::Kind::First:
      result = std::string(default_text.substr(0, static_cast<std::size_t>(max_length)));
      break;
    case Scripted_Answer::Kind::Text:
      result = answer.text.substr(0, static_cast<std::size_t>(max_length));
      // Only typed text is upper-cased; a default accepted as it stands keeps its case.
      if (force_upper && max_length <= Widest_Input_Field) result = upper_letters(result);
      break;
  }
  record(title, prompt, result);
  return result;
}

std::int32_t Scripted_Dialogs::Dialog_Input_Number(std::string_view prompt, std::string_view title,
                                                   std::int32_t default_value, std::int32_t minimum,
                                                   std::int32_t maximum) {
  const Scripted_Answer answer = next(title, prompt);
  if (answer.kind == Scripted_Answer::Kind::Second) {
    record(title, prompt, "Cancel");
    return default_value;
  }
  // OK on the default sends it through the same check as a typed number, so a default outside
  // minimum..maximum is refused here, while Cancel above returns it unchecked.
  const std::string text =
      answer.kind == Scripted_Answer::Kind::Text ? answer.text : std::to_string(default_value);
  const Number_Check check = Check_Number(text, {minimum, maximum});
  if (!check.value)
    throw Script_Error("the answer \"" + text + "\" to " + dialog_name(title, prompt) +
                       " is refused: " + check.error);
  record(title, prompt, std::to_string(*check.value));
  return *check.value;
}

Scripted_Answer Scripted_Dialogs::next(std::string_view title, std::string_view text) {
  // The order of the answers is the only link between them and the dialogs, so the message names
  // the dialog that found the queue empty.
  if (answers_.empty()) throw Script_Error("no answer is left for " + dialog_name(title, text));
  Scripted_Answer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

int Scripted_Dialogs::choose(std::string_view title, std::string_view text, const char* first,
                             const char* second) {
  const Scripted_Answer answer = next(title, text);
  if (answer.kind == Scripted_Answer::Kind::Text)
    throw Script_Error("the answer \"" + answer.text + "\" to " + dialog_name(title, text) +
                       " is no choice: it takes " + first + " or " + second);
  // Yes and OK share one kind, as do No and Cancel, so an answer written as Yes also accepts an
  // OK/Cancel box and is recorded as "OK".
  const bool first_chosen = answer.kind == Scripted_Answer::Kind::First;
  record(title, text, first_chosen ? first : second);
  return first_chosen ? Choice_Yes : Choice_No;
}

void Scripted_Dialogs::record(std::string_view title, std::string_view text, std::string answer) {
  if (log_ != nullptr) {
    std::ostream& out = *log_;
    if (!trimmed(title).empty()) out << trimmed(title) << "\n";
    for (const std::string& line : Message_Lines(text))
      out << "  " << line << "\n";
    out << "  -> " << answer << "\n";
  }
  // The answer is moved only here, after the log has printed it. The title and text are copied
  // because the views may not outlive the call.
  shown_.push_back({std::string(title), std::string(text), std::move(answer)});
}

}  // namespace murk
