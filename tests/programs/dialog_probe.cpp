// A test-only program on the real console: draws a screen, opens the dialogs named on its command
// line one after the other and, once the terminal is put back, prints what each returned. The
// end-to-end tests run it under tmux.
//
//   dialog_probe message TITLE TEXT | yes-no TITLE TEXT | ok-cancel TITLE TEXT
//                | text PROMPT TITLE DEFAULT MAX UPPER(0/1) | number PROMPT TITLE DEFAULT MIN MAX
//                | key | delay MS ...
//
// "key" waits for one key and prints its name; "delay" waits (MURK_DELAY_SCALE does not apply).
// The exit code is 0, or the code the console ended the program with.

#include <iostream>
#include <string>
#include <vector>

#include "console/console_dialogs.hpp"
#include "console/local_console.hpp"
#include "platform/signals.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace {

using namespace murk;

void draw_background(Console_Screen& console) {
  Door_Clear_Screen(console);
  Door_Print_Centred(console, "`%** `@ Murkhollow `0Console Probe `%**");
  for (int row = 3; row < Console_Screen::Rows; ++row) {
    Door_Goto(console, 1, row);
    Door_Print(console, "`" + std::string(1, "123456789"[row % 9]) + "Row " + std::to_string(row) +
                            std::string(70, static_cast<char>('a' + row % 26)));
  }
  Door_Goto(console, 3, Console_Screen::Rows);
  Door_Print(console, "`$Corner \xC9\xCD\xBB \xB0\xB1\xB2 \x01");
}

int run(const std::vector<std::string>& args, std::vector<std::string>& results) {
  Signal_Watch signals;
  const std::unique_ptr<Console_Screen> screen = Open_Local_Console(signals);
  Console_Screen& console = *screen;
  Console_Dialogs dialogs(console);
  draw_background(console);
  std::size_t i = 0;
  auto next = [&]() -> const std::string& {
    static const std::string none;
    return i < args.size() ? args[i++] : none;
  };
  try {
    while (i < args.size()) {
      const std::string& kind = next();
      if (kind == "message") {
        const std::string& title = next();
        dialogs.Dialog_Message(title, next());
        results.emplace_back("message: closed");
      } else if (kind == "yes-no") {
        const std::string& title = next();
        results.push_back("yes-no: " + std::to_string(dialogs.Dialog_Yes_No(title, next())));
      } else if (kind == "ok-cancel") {
        const std::string& title = next();
        results.push_back("ok-cancel: " + std::to_string(dialogs.Dialog_Ok_Cancel(title, next())));
      } else if (kind == "text") {
        const std::string &prompt = next(), &title = next(), &default_text = next();
        const int max = Text_To_Int(next());
        const bool upper = next() == "1";
        results.push_back("text: [" +
                          dialogs.Dialog_Input_Text(prompt, title, default_text, max, upper) + "]");
      } else if (kind == "number") {
        const std::string &prompt = next(), &title = next();
        const std::int32_t default_value = Text_To_Int(next());
        const std::int32_t minimum = Text_To_Int(next());
        const std::int32_t maximum = Text_To_Int(next());
        results.push_back("number: " + std::to_string(dialogs.Dialog_Input_Number(
                                           prompt, title, default_value, minimum, maximum)));
      } else if (kind == "key") {
        results.push_back("key: " + Key_Name(console.Read_Console_Key()));
      } else if (kind == "delay") {
        console.Door_Delay(Text_To_Int(next()));
        results.emplace_back("delay: done");
      } else {
        results.push_back("unknown: " + kind);
        return 2;
      }
    }
  } catch (const Program_End& end) {
    results.push_back("ended: " + std::to_string(end.code));
    return end.code;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> results;
  int code = 0;
  try {
    code = run(std::vector<std::string>(argv + 1, argv + argc), results);
  } catch (const Console_Error& error) {
    std::cerr << "dialog_probe: " << error.what() << "\n";
    return 1;
  }
  for (const std::string& result : results)
    std::cout << result << "\n";
  return code;
}
