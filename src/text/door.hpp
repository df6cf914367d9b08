#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "text/ansi_output.hpp"
#include "text/key_decoder.hpp"
#include "text/screen_model.hpp"
#include "text/terminal.hpp"
#include "text/transport.hpp"

namespace murk {

struct Door_Options {
  // A local session (comm port 0): the person at the keyboard is the sysop.
  bool local = true;
  // Translate code page 437 to UTF-8 on the way out.
  bool utf8 = false;
  // The inactivity and time limits apply (off for the sysop's own console programs).
  bool limits = true;
  // Also how long a caller may go without taking any output: one who stops reading is gone.
  double inactivity_minutes = 4;
  int minutes_left = 60;
  // Every wait is multiplied by this; 0 makes waits instant.
  double delay_scale = 1.0;
  // Show the status (program, user, minutes left) in the terminal's window title.
  bool status_in_title = false;
  // Waits read what is typed meanwhile and keep it for the next read: a caller's type-ahead. Off,
  // they leave it in the terminal, where the next read finds it as well and the shell gets what
  // the program no longer reads: for the sysop's console programs.
  bool waits_take_input = true;
};

// The door kit: everything the caller sees and types. Output is buffered and written in one piece
// before every read, wait and end; a screen model follows what the caller's screen shows; key
// waits block in the transport with the inactivity and time limits as their timeout. A lost
// connection or the host's request to end throws Program_End, so the exit steps run.
class Door final : public Terminal {
 public:
  Door(std::unique_ptr<Transport> transport, Door_Options options);
  ~Door() override;
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  void Write(std::string_view text) override;
  void Write_Line(std::string_view text);
  void Foreground(int colour) override;
  void Background(int colour) override;
  int Current_Foreground() const override { return output_.Screen().Foreground(); }
  int Current_Background() const override { return output_.Screen().Background(); }
  void Go_To(int column, int row) override;
  int Column() const override { return output_.Screen().Column(); }
  int Row() const override { return output_.Screen().Row(); }
  void Clear_Screen() override;
  void Clear_To_End_Of_Line() override;

  char Read_Key() override;
  bool Key_Waiting() override;
  void Door_Delay(int milliseconds) override;
  void Redraw_Status_Line() override;
  bool Controls_Are_Commands() const override { return true; }

  // Echoes printable keys up to `max`; Backspace erases one, Ctrl-U or Ctrl-X all; Enter or
  // Ctrl-N ends the line.
  std::string Read_Line(int max);
  // Up to 10 characters, read as a number the tolerant way.
  std::int32_t Read_Number();
  int Minutes_Left() const;
  int Minutes_Used() const;
  // Shows an ANSI screen file, at most its first `limit` bytes, pausing before the screen would
  // scroll. Returns the file's whole size, so the caller can tell of what was past the limit.
  std::uint64_t Show_Ansi_File(const std::string& path, std::size_t limit);
  // Clears the screen and ends the program with `code` (the exit steps run after it).
  [[noreturn]] void End_Program(int code);
  void Flush();

  void Set_Program_Name(std::string name) { program_name_ = std::move(name); }
  const std::string& Program_Name() const { return program_name_; }
  void Set_Version(std::string version) { version_ = std::move(version); }
  void Set_Author(std::string author) { author_ = std::move(author); }
  void Set_User_Name(std::string name) { user_name_ = std::move(name); }
  void Set_Inactivity_Minutes(double minutes);
  void Set_Minutes_Left(int minutes);
  bool Is_Local() const { return options_.local; }

  // The program's end has begun: waits no longer end the program again, and once the connection
  // is gone, waits are skipped so the exit steps finish at once.
  bool Ending() const { return ending_; }
  bool Carrier_Lost() const { return carrier_lost_; }
  // The connection is lost, or seen gone on the transport without reading from it.
  bool Connection_Gone() { return carrier_lost_ || transport_->Hung_Up(); }
  // Why the kit ended the program, when it did ("the connection was lost", a limit's line); empty
  // when the program ended by itself.
  const std::string& End_Reason() const { return end_reason_; }
  void Begin_Exit_Steps() { ending_ = true; }

  const Screen_Model& Screen() const { return output_.Screen(); }
  // For tests that read everything printed (see Screen_Model::Transcript).
  void Keep_Transcript() { output_.Screen().Keep_Transcript(); }
  Transport& Connection() { return *transport_; }

 private:
  void emit(std::string_view bytes);
  // Reacts to a wait that ended for another reason than input or a timeout.
  void handle_wait(Wait_Result result);
  void lost_carrier(const char* reason = "the connection was lost");
  [[noreturn]] void limit_reached(std::string_view first_line, std::string_view second_line,
                                  int wait_ms);
  int scaled(int milliseconds) const;
  std::int64_t inactivity_ms() const;
  // Hands the inactivity limit and the end of the caller's time to the transport's sends.
  void limit_sends();

  std::unique_ptr<Transport> transport_;
  Door_Options options_;
  Ansi_Output output_;
  Key_Decoder decoder_;
  std::deque<char> keys_;
  std::int64_t started_ms_;
  std::string program_name_ = "Murkhollow";
  std::string version_;
  std::string author_;
  std::string user_name_;
  bool ending_ = false;
  bool carrier_lost_ = false;
  std::string end_reason_;
};

}  // namespace murk
