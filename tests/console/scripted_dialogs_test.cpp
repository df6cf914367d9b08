/*
 * A list of prepared answers stands in for a user at the dialogs, and each test compares what the
 * dialogs return or throw. Questions consume the answers front to back, while a plain message
 * consumes none. The first test also checks the record of boxes shown and the text log; the second
 * checks the wording of the error when script and question do not match.
 */
#include "console/scripted_dialogs.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace murk {
namespace {

using Answer = Scripted_Answer;

TEST(Scripted_Dialogs, Answers_The_Questions_In_Order_And_Logs_Every_Box) {
  std::ostringstream log;
  // Seven answers serve eight boxes, since the message box takes none. A new question in the
  // middle shifts the answers of those after it.
  Scripted_Dialogs dialogs({Answer::Yes(), Answer::Cancel(), Answer::Typed("c:\\lord"),
                            Answer::Typed("sysop and more than twenty letters"), Answer::Ok(),
                            Answer::Cancel(), Answer::Typed("7")},
                           &log);
  EXPECT_EQ(dialogs.Dialog_Yes_No(" VERSION DATA USAGE: ", "Include version data?"), Choice_Yes);
  dialogs.Dialog_Message(" Notice:", "A new file|was made");  // takes no answer
  EXPECT_EQ(dialogs.Dialog_Ok_Cancel(" Install ", "Okay?"), Choice_Cancel);
  EXPECT_EQ(dialogs.Dialog_Input_Text("Enter path:", "", "", 79, true), "c:\\lord")
      << "force-upper applies to fields of 30 or less only";
  // The field holds 20, within the limit of 30, so the text is upper-cased; the cut falls after
  // the space that follows THAN.
  EXPECT_EQ(dialogs.Dialog_Input_Text("Sysop's LORD Name:", "", "", 20, true),
            "SYSOP AND MORE THAN ")
      << "cut to the maximum as typing is";
  // Ok accepts the text already in the field.
  EXPECT_EQ(dialogs.Dialog_Input_Text("BBS Name:", "", "Old Name", 50, true), "Old Name");
  // Cancel gives back the starting value, 10, and raises no error.
  EXPECT_EQ(dialogs.Dialog_Input_Number("Visits", " Enter Number ", 10, 1, 10), 10);
  EXPECT_EQ(dialogs.Dialog_Input_Number("Wishes", " Enter Number ", 10, 1, 10), 7);
  EXPECT_EQ(dialogs.Answers_Left(), 0u);

  ASSERT_EQ(dialogs.Dialogs_Shown().size(), 8u);
  EXPECT_EQ(dialogs.Dialogs_Shown()[1].answer, "OK");
  // Index 6 is the Visits question: the log keeps Cancel although the caller received 10.
  EXPECT_EQ(dialogs.Dialogs_Shown()[6].answer, "Cancel");
  // Titles lose their outer spaces, an empty title gets no line, and a bar in the message starts a
  // new indented line.
  EXPECT_EQ(log.str(),
            "VERSION DATA USAGE:\n  Include version data?\n  -> Yes\n"
            "Notice:\n  A new file\n  was made\n  -> OK\n"
            "Install\n  Okay?\n  -> Cancel\n"
            "  Enter path:\n  -> c:\\lord\n"
            "  Sysop's LORD Name:\n  -> SYSOP AND MORE THAN \n"
            "  BBS Name:\n  -> Old Name\n"
            "Enter Number\n  Visits\n  -> Cancel\n"
            "Enter Number\n  Wishes\n  -> 7\n");
}

TEST(Scripted_Dialogs, A_Script_That_Does_Not_Fit_Is_A_Clear_Error) {
  // Runs one question against a script and returns the error's text. A question that is answered
  // gives "no error", which matches none of the expected texts.
  auto error_of = [](std::vector<Answer> answers, auto ask) -> std::string {
    Scripted_Dialogs dialogs(std::move(answers));
    try {
      ask(dialogs);
    } catch (const Script_Error& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(error_of({}, [](Dialogs& d) { d.Dialog_Yes_No(" SAVING: ", "Save now?"); }),
            "no answer is left for the dialog \"SAVING:\" (Save now?)");
  EXPECT_EQ(error_of({Answer::Typed("yes")}, [](Dialogs& d) { d.Dialog_Yes_No("", "Save?"); }),
            "the answer \"yes\" to the dialog (Save?) is no choice: it takes Yes or No");
  // 11 is a number but lies outside 1 to 10, whereas "ten" below fails before any range matters.
  EXPECT_EQ(error_of({Answer::Typed("11")},
                     [](Dialogs& d) { d.Dialog_Input_Number("Visits?", "", 10, 1, 10); }),
            "the answer \"11\" to the dialog (Visits?) is refused: Error value must be in the "
            "range 1 to 10");
  EXPECT_EQ(error_of({Answer::Typed("ten")},
                     [](Dialogs& d) { d.Dialog_Input_Number("Visits?", "", 10, 1, 10); }),
            "the answer \"ten\" to the dialog (Visits?) is refused: Invalid number - make "
            "correction!");
}

}  // namespace
}  // namespace murk
