/*
 * These tests fix what happens between the transport's bytes and the program's keys: decoding,
 * waiting, line input, and the ways a wait can end the program. Keys and events are queued on the
 * script, a read on the door consumes them, and the door's output is compared as sends, bytes,
 * screen or transcript. A wait that ends the program throws Program_End, after which the same door
 * is still used for the exit steps. The decoder is also tested alone, with its input cut into
 * pieces.
 */
#include "text/door.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/script_transport.hpp"
#include "text/coded_text.hpp"
#include "text/key_decoder.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

struct Scripted_Door {
  explicit Scripted_Door(Door_Options options = {}) {
    auto transport = std::make_unique<test::Script_Transport>();
    script = transport.get();
    door = std::make_unique<Door>(std::move(transport), options);
    // Kept from before the first output. The end of the program clears the screen, so its last
    // lines can be found only in the transcript.
    door->Keep_Transcript();
  }
  test::Script_Transport* script;
  std::unique_ptr<Door> door;
};

TEST(Key_Decoder, Turns_Terminal_Bytes_Into_Keys) {
  const struct {
    // The decoder must carry its state from one read to the next. After a CR, an LF or NUL that
    // arrives later still belongs to the same Enter, and a sequence may come one byte at a time.
    std::vector<std::string> chunks;  // as they arrive, one read each
    std::string keys;
  } cases[] = {
      {{"ab\r\nc"}, "ab\rc"},
      {{"a\r", "\nb"}, "a\rb"},  // CR LF split across reads is one Enter
      {{"a\r", std::string(1, '\0'), "b"}, "a\rb"},
      {{"\n\r\r"}, "\r\r\r"},
      {{"\x7f\b"}, "\b\b"},
      {{"\x1b[A\x1b[1;5Cx"}, "x"},
      {{"\x1b", "[", "2", "~", "y"}, "y"},
      {{"\x1bOBz"}, "z"},
      {{"\x1b,"}, "\x1b,"},           // Alt+comma: the ESC, then the key
      {{"\x1b\x1b[Dq"}, "\x1bq"},     // ESC, then an arrow key
      {{"\x1b[1;", "\x1b[Ak"}, "k"},  // a cut-off sequence, then a whole one
  };
  for (const auto& c : cases) {
    Key_Decoder decoder;
    std::deque<char> keys;
    for (const auto& chunk : c.chunks)
      decoder.Feed(chunk, keys);
    EXPECT_EQ(std::string(keys.begin(), keys.end()), c.keys) << ::testing::PrintToString(c.chunks);
    // An ESC still held back here would be a key the caller pressed and the program never got.
    EXPECT_FALSE(decoder.Holding_Escape());
  }
}

TEST(Door, Lone_Escape_Is_Delivered_When_Nothing_Follows) {
  Scripted_Door d;
  const std::string escape(1, Key_Escape);
  // The first ESC is followed by silence and has to be given out after the patience. The second
  // has a b right behind it, which starts no sequence, so both keys are delivered in order.
  d.script->Keys(escape).Idle().Keys(escape + "b");
  EXPECT_EQ(d.door->Read_Key(), Key_Escape);
  EXPECT_EQ(d.door->Read_Key(), Key_Escape);  // ESC then a letter within the patience
  EXPECT_EQ(d.door->Read_Key(), 'b');
}

TEST(Door, Arrow_Keys_Are_Not_Letters) {
  Scripted_Door d;
  d.script->Type_Ahead("\x1b[A\x1b[B").Keys("\x1b[C").Keys("\x1bOD").Keys("n");
  // The choices include the final letters of the four arrow sequences, so a single byte that leaks
  // through would answer before the n does.
  EXPECT_EQ(Door_Get_Choice(*d.door, "ABCDN"), 'N');
}

// Every way a key wait ends the program: the text the caller sees last, if any.
TEST(Door, Key_Wait_Limits_End_The_Program) {
  const struct {
    const char* name;
    std::function<void(test::Script_Transport&)> script;
    // Tells the first two cases apart, as both scripts only stay idle: with 60 minutes left the
    // wait ends for inactivity, with 0 for the time limit.
    int minutes_left;
    std::vector<std::string> lines;
    // Only the inactivity end pauses, so that its text can be read before the program goes.
    long long paused_ms;
  } cases[] = {
      {"inactivity",
       [](auto& s) { s.Idle(); },
       60,
       {"User KeyBoard Input Time Has Been Exceeded!!!", "Exiting Program!"},
       2000},
      {"time limit", [](auto& s) { s.Idle(); }, 0, {"( *** User Time limit Has Expired *** )"}, 0},
      {"sysop exit",
       [](auto& s) { s.Sysop_Exit(); },
       60,
       {"Sorry, the SYSOP has terminated Murkhollow v3.00!"},
       0},
      {"hang-up", [](auto&) {}, 60, {}, 0},
      {"terminate", [](auto& s) { s.Terminate(); }, 60, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Door_Options options;
    options.minutes_left = c.minutes_left;
    Scripted_Door d(options);
    d.door->Set_Program_Name("Murkhollow v3.00");
    c.script(*d.script);
    Door_Print_Line(*d.door, "Your choice?");
    d.door->Flush();
    // Taken after a flush, so what lies behind this length was sent by the ending alone and not by
    // the question.
    const std::string before = d.script->Output();
    try {
      d.door->Read_Key();
      ADD_FAILURE() << "the wait returned";
    } catch (const Program_End& end) {
      // Every one of these ends is a normal one for the calling program, with code 0.
      EXPECT_EQ(end.code, 0);
    }
    const std::string after = d.script->Output().substr(before.size());
    const std::string& transcript = d.door->Screen().Transcript();
    for (const auto& line : c.lines)
      EXPECT_NE(transcript.find("\n" + line + "\n"), std::string::npos) << line;
    if (c.lines.empty()) {
      EXPECT_EQ(after, "");  // the connection is gone: nothing more is sent
    } else {
      EXPECT_NE(after.find("\x1b[2J"), std::string::npos);  // the kit's end clears the screen
    }
    EXPECT_EQ(d.script->Paused_Ms(), c.paused_ms);
    EXPECT_TRUE(d.door->Ending());
  }
}

// Printing only fills a buffer, however many lines and codes it holds. A key wait or a delay sends
// it, because the caller must see the text before the program stands still.
TEST(Door, Output_Goes_Out_In_One_Send_Per_Flush) {
  Scripted_Door d;
  d.script->Keys("x");
  for (int row = 1; row <= 24; ++row)
    Door_Print_Line(*d.door, "`" + std::to_string(row % 10) + "Line ~X20" + std::to_string(row));
  EXPECT_EQ(d.script->Sends(), 0);
  d.door->Read_Key();
  EXPECT_EQ(d.script->Sends(), 1);
  Door_Print(*d.door, "more");
  d.door->Door_Delay(100);
  EXPECT_EQ(d.script->Sends(), 2);
  d.door->Flush();  // nothing new: nothing sent
  EXPECT_EQ(d.script->Sends(), 2);
  // Line fills columns 1 to 4 and the number starts in column 20, which leaves 15 blanks between
  // them.
  EXPECT_EQ(d.door->Screen().Row_Text(24), "Line" + std::string(15, ' ') + "24");
  EXPECT_EQ(d.door->Screen().Row_Text(25), "more");
}

// Ctrl-U and Ctrl-X empty the line, and letters beyond the limit are dropped. The text shown must
// equal the text returned, so erasing has to happen on the screen as well.
TEST(Door, Read_Line_Edits) {
  const struct {
    std::string keys;
    int max;
    std::string text, shown;
  } cases[] = {
      {"ab\bc\r", 10, "ac", "ac"},
      {"abc\x15"
       "d\r",
       10, "d", "d"},
      {"abc\x18\r", 10, "", ""},
      {"abcdef\r", 3, "abc", "abc"},
      {"a\x01\tb\x0e", 10, "ab", "ab"},  // other controls ignored; Ctrl-N ends the line
      {"\b\bok\r", 10, "ok", "ok"},
  };
  for (const auto& c : cases) {
    Scripted_Door d;
    d.script->Keys(c.keys);
    EXPECT_EQ(d.door->Read_Line(c.max), c.text) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(d.door->Screen().Row_Text(1), c.shown);
    EXPECT_EQ(d.door->Screen().Row(), 2);  // the line end is written
  }
}

// A line is read first and then converted. So the x in 12x4 is accepted as a key and ends the
// number, and the eleventh digit never gets into the line.
TEST(Door, Read_Number) {
  const struct {
    std::string keys;
    std::int32_t value;
  } cases[] = {
      {"1500\r", 1500},
      {"-25\r", -25},
      {"12x4\r", 12},
      {"\r", 0},
      {"12345678901\r", 1234567890},  // ten characters at most
  };
  for (const auto& c : cases) {
    Scripted_Door d;
    d.script->Keys(c.keys);
    EXPECT_EQ(d.door->Read_Number(), c.value) << c.keys;
  }
}

TEST(Door, Waits_After_The_Connection_Is_Gone_Are_Skipped_In_The_Exit_Steps) {
  Scripted_Door d;
  d.script->Terminate();
  // This first read notices the lost connection and throws. The calls below depend on it, since it
  // puts the door into its ending state.
  EXPECT_THROW(d.door->Read_Key(), Program_End);
  // The exit steps still write and wait; nothing reaches the caller and nothing is waited for.
  Door_Print_Line(*d.door, "Returning to Legend of the Red Dragon.");
  d.door->Door_Delay(1500);
  // A second throw would break off the exit steps, so a read now returns Enter at once, which lets
  // a prompt for a key pass.
  EXPECT_EQ(d.door->Read_Key(), Key_Enter);
  EXPECT_EQ(d.script->Paused_Ms(), 0);
  EXPECT_EQ(d.script->Sends(), 0);
}

}  // namespace
}  // namespace murk
