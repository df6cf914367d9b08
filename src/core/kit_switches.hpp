#pragma once

#include <optional>
#include <string>
#include <vector>

namespace murk {

// The door kit's command-line switches. A switch is "/" or "-", a letter (any case) and its value
// written right after the letter: /N1 /GC:\LORD -g/bbs/lord.
struct Kit_Switches {
  std::optional<int> node;                   // /N<node>
  std::optional<std::string> game_dir;       // /G<LORD directory>: game-module mode
  bool local = false;                        // /L: a local session
  std::optional<int> socket_handle;          // /H<descriptor or handle>: an inherited socket
  std::optional<int> minutes;                // /T<minutes>: time left, instead of the drop file's
  std::optional<int> comm_port;              // /C<port>: 0 = local, instead of the drop file's
  std::optional<double> inactivity_minutes;  // /S<minutes>: keyboard inactivity limit
  std::optional<long> baud;                  // /B<rate>: caller's baud rate, for the record
  std::optional<bool> utf8;                  // /MU: send UTF-8, /MC: send code page 437
  bool raw_socket = false;                   // /Z: the socket carries no telnet
  // /X<file>: the caller's socket as the test launcher describes it for this process (where an
  // inherited handle is no socket, as under an emulator); for tests, so not in the help.
  std::optional<std::string> socket_description;
  bool help = false;                // /?
  std::vector<std::string> other;   // parameters that are no switches (\WAKEUP)
  std::vector<std::string> errors;  // one line per switch that could not be used
};

Kit_Switches Parse_Kit_Switches(const std::vector<std::string>& arguments);

// The lines `murkhol3 /?` prints.
std::vector<std::string> Kit_Switch_Help();

}  // namespace murk
