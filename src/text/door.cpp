/*
 * Runs one session over a transport. Printed text gathers in output_ until Flush sends it, while
 * received bytes pass through decoder_ into the keys_ queue, from which Read_Key serves its
 * callers. What a wait reports goes to handle_wait, which turns a hangup, a host request or a
 * sysop exit into a thrown Program_End. Two flags steer this: carrier_lost_ stops sending, and
 * ending_ keeps the waits from throwing again while the exit steps run, so after a wait the code
 * checks carrier_lost_ instead of relying on an exception.
 */
#include "text/door.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/cp437.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

// How long a held ESC waits for the rest of its sequence. If this is too short, a slow arrow key
// falls apart into Escape and ordinary characters; if too long, the Escape key itself feels slow.
constexpr int Escape_Patience_Ms = 250;

}  // namespace

Door::Door(std::unique_ptr<Transport> transport, Door_Options options)
    : transport_(std::move(transport)),
      options_(options),
      output_({.colours = Ansi_Output::Colours::Named, .utf8 = options.utf8}),
      started_ms_(Monotonic_Ms()) {
  // Needs transport_, options_ and started_ms_ set, since the deadline counts from the start.
  limit_sends();
}

Door::~Door() {
  // An exception leaving a destructor would terminate the program, so a failed last send is
  // swallowed.
  try {
    Flush();
  } catch (...) {
  }
}

// The cap of one day keeps the result within an int whatever the scale; 2000 ms at scale 0.5 gives
// 1000.
int Door::scaled(int milliseconds) const {
  double ms = milliseconds * options_.delay_scale;
  return ms <= 0 ? 0 : static_cast<int>(std::lround(std::min(ms, 86400000.0)));
}

void Door::emit(std::string_view bytes) {
  output_.Text(bytes);
}

void Door::Flush() {
  if (!output_.Pending()) return;
  // Once the caller is gone, what is written is dropped here; the screen model still follows it.
  const std::string bytes = output_.Take();
  // A failed send only sets the flag, so Flush can be used while ending; the next read or delay
  // reports the loss through lost_carrier.
  if (!carrier_lost_ && !transport_->Send(bytes)) carrier_lost_ = true;
}

void Door::Write(std::string_view text) {
  // The module's own texts hold none of 0x80..0x9F; what does came from outside (a name, gossip)
  // and would be a C1 control code to an 8-bit terminal. UTF-8 carries them as the letters they
  // are.
  if (options_.utf8)
    emit(text);
  else
    emit(Without_C1(text));
}

void Door::Write_Line(std::string_view text) {
  Write(text);
  emit("\r\n");
}

void Door::Foreground(int colour) {
  output_.Foreground(colour);
}

void Door::Background(int colour) {
  output_.Background(colour);
}

void Door::Go_To(int column, int row) {
  output_.Go_To(column, row);
}

void Door::Clear_Screen() {
  output_.Clear_Screen();
}

void Door::Clear_To_End_Of_Line() {
  output_.Clear_To_End_Of_Line();
}

// Throws only when the end has not begun. During the exit steps it returns, and the caller must
// then cope with a dead connection.
void Door::lost_carrier(const char* reason) {
  carrier_lost_ = true;
  output_.Discard();
  if (ending_) return;
  ending_ = true;
  end_reason_ = reason;
  throw Program_End{0};
}

// The reason is stored before the delay: should the connection drop during that wait, lost_carrier
// replaces it and throws first.
void Door::limit_reached(std::string_view first_line, std::string_view second_line, int wait_ms) {
  end_reason_ = first_line;
  Write_Line("");
  Foreground(12);
  Write_Line(first_line);
  if (!second_line.empty()) Write_Line(second_line);
  Foreground(7);
  if (wait_ms > 0) Door_Delay(wait_ms);
  End_Program(0);
}

void Door::handle_wait(Wait_Result result) {
  switch (result) {
    case Wait_Result::Input:
    case Wait_Result::Timeout:
      return;
    case Wait_Result::Hangup:
      lost_carrier();
      return;
    case Wait_Result::Terminate:
      lost_carrier("the host asked the program to end");
      return;
    case Wait_Result::Sysop_Exit:
      if (ending_) return;
      limit_reached("Sorry, the SYSOP has terminated " + program_name_ + "!", "", 0);
  }
}

void Door::End_Program(int code) {
  if (!carrier_lost_) Clear_Screen();
  Flush();
  ending_ = true;
  throw Program_End{code};
}

// With 25 minutes used, a call with 10 stores 35, so Minutes_Left gives 10 again. The transport
// holds its own deadline and must be told.
void Door::Set_Minutes_Left(int minutes) {
  // Minutes already used keep counting against the new figure.
  options_.minutes_left = minutes + Minutes_Used();
  limit_sends();
}

void Door::Set_Inactivity_Minutes(double minutes) {
  options_.inactivity_minutes = minutes;
  limit_sends();
}

std::int64_t Door::inactivity_ms() const {
  return std::llround(std::clamp(options_.inactivity_minutes, 0.0, 1440.0) * 60000);
}

void Door::limit_sends() {
  if (!options_.limits) {
    transport_->Limit_Sends(-1, -1);
    return;
  }
  // The first figure is a duration, the second a point on the Monotonic_Ms clock. The 64-bit
  // product matters: an int would overflow beyond 35791 minutes.
  transport_->Limit_Sends(inactivity_ms(),
                          started_ms_ + std::int64_t{options_.minutes_left} * 60000);
}

int Door::Minutes_Used() const {
  return static_cast<int>((Monotonic_Ms() - started_ms_) / 60000);
}

int Door::Minutes_Left() const {
  return options_.minutes_left - Minutes_Used();
}

char Door::Read_Key() {
  Flush();
  if (carrier_lost_) lost_carrier();
  // Reached only during the exit steps; Enter lets their prompts finish without a caller.
  if (ending_ && carrier_lost_) return Key_Enter;
  // Set once per call, so bytes that yield no key, such as an arrow key, do not restart the
  // inactivity time.
  std::int64_t waiting_since = Monotonic_Ms();
  for (;;) {
    if (!keys_.empty()) {
      char key = keys_.front();
      keys_.pop_front();
      return key;
    }
    std::string bytes;
    if (decoder_.Holding_Escape()) {
      Wait_Result result = transport_->Receive(bytes, Escape_Patience_Ms);
      decoder_.Feed(bytes, keys_);
      if (result == Wait_Result::Timeout) decoder_.Release_Escape(keys_);
      handle_wait(result);
      if (carrier_lost_) return Key_Enter;
      continue;
    }
    int timeout = -1;
    std::int64_t now = Monotonic_Ms();
    bool inactivity_first = true;
    if (options_.limits && !ending_) {
      // The nearer limit sets the timeout and the message: with 4 minutes of inactivity allowed
      // and 2 of time left, the wait is 120000 ms and the time limit is reported. A limit already
      // past gives 0, a single poll.
      std::int64_t inactive_left = waiting_since + inactivity_ms() - now;
      std::int64_t time_left = started_ms_ + std::int64_t{options_.minutes_left} * 60000 - now;
      inactivity_first = inactive_left <= time_left;
      timeout = static_cast<int>(
          std::clamp<std::int64_t>(std::min(inactive_left, time_left), 0, 24 * 3600 * 1000));
    }
    Wait_Result result = transport_->Receive(bytes, timeout);
    decoder_.Feed(bytes, keys_);
    if (result == Wait_Result::Timeout && keys_.empty() && timeout >= 0) {
      if (inactivity_first)
        limit_reached("User KeyBoard Input Time Has Been Exceeded!!!", "Exiting Program!", 2000);
      limit_reached("( *** User Time limit Has Expired *** )", "", 0);
    }
    handle_wait(result);
    if (carrier_lost_) return Key_Enter;
  }
}

bool Door::Key_Waiting() {
  Flush();
  if (!keys_.empty()) return true;
  if (carrier_lost_) {
    lost_carrier();
    return false;
  }
  std::string bytes;
  // Polls without blocking. A lone ESC stays in the decoder and does not count as a waiting key.
  Wait_Result result = transport_->Receive(bytes, 0);
  decoder_.Feed(bytes, keys_);
  handle_wait(result);
  return !keys_.empty();
}

void Door::Door_Delay(int milliseconds) {
  Flush();
  if (carrier_lost_) {
    lost_carrier();
    return;
  }
  int ms = scaled(milliseconds);
  if (ms <= 0) return;
  handle_wait(options_.waits_take_input ? transport_->Pause(ms)
                                        : transport_->Pause_Leaving_Input(ms));
}

void Door::Redraw_Status_Line() {
  if (!options_.status_in_title) return;
  std::string title = program_name_;
  if (!user_name_.empty()) title += " - " + user_name_;
  if (options_.limits) title += " - " + std::to_string(Minutes_Left()) + " min left";
  // Plain_Text removes control characters, as a BEL or ESC in a name would end the title early and
  // spill the rest onto the screen.
  emit("\x1b]0;" + Plain_Text(title) + "\a");
}

std::string Door::Read_Line(int max) {
  std::string text;
  for (;;) {
    char key = Read_Key();
    if (carrier_lost_) return text;
    if (key == Key_Enter || key == '\x0e') break;
    if (key == Key_Backspace) {
      if (!text.empty()) {
        text.pop_back();
        Write("\b \b");
      }
    } else if (key == '\x15' || key == '\x18') {
      for (std::size_t i = 0; i < text.size(); ++i)
        Write("\b \b");
      text.clear();
    } else if (key >= 32 && key <= 126 && static_cast<int>(text.size()) < max) {
      text += key;
      Write(std::string_view(&key, 1));
    }
  }
  Write("\r\n");
  return text;
}

std::int32_t Door::Read_Number() {
  // Ten characters hold 2147483647 in full; an empty line gives 0.
  return Text_To_Int(Read_Line(10));
}

std::uint64_t Door::Show_Ansi_File(const std::string& path, std::size_t limit) {
  std::optional<File_Part> file = Read_File_Part(path, limit);
  if (!file) throw Io_Error("opening", path, ENOENT);
  std::string& content = file->bytes;
  // 0x1A marks the end of a DOS text file; nothing from it onward is shown.
  auto end_of_file = content.find('\x1a');
  if (end_of_file != std::string::npos) content.resize(end_of_file);
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t line_feed = content.find('\n', start);
    if (line_feed == std::string::npos) {
      emit(std::string_view(content).substr(start));
      break;
    }
    // A line feed on the last row scrolls: let the caller read the screen first.
    bool scrolls = output_.Screen().Row() == Screen_Model::Rows;
    emit(std::string_view(content).substr(start, line_feed + 1 - start));
    start = line_feed + 1;
    if (scrolls && start < content.size()) {
      // The file's colours carry over from line to line, so the prompt must put them back.
      const int foreground = output_.Screen().Foreground();
      const int background = output_.Screen().Background();
      output_.Set_Colours(10, 0);
      emit("  <MORE>");
      Read_Key();
      emit("\r\x1b[K");
      output_.Set_Colours(foreground, background);
    }
  }
  Flush();
  return file->file_size;
}

}  // namespace murk
