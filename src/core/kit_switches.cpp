/*
 * Sorts the command line into typed switch values, leftover parameters and error lines in a single
 * pass. Nothing is thrown or printed: a bad switch adds a line to the errors and parsing goes on,
 * so the caller sees every problem at once. Switches not given stay empty, which lets the caller
 * tell "not given" from a given zero.
 */
#include "core/kit_switches.hpp"

#include <charconv>

#include "text/numbers.hpp"

namespace murk {
namespace {

// Accepts the text only if all of it is one number within low and high, both included. With limits
// 0 to 999, "12" gives 12, while "12x", "+5", an empty text and a number too big for T give
// nothing.
template <typename T>
std::optional<T> number(const std::string& text, T low, T high) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

// Arguments are taken in order, so for a repeated switch the later one counts: /N1 /N2 gives node
// 2.
Kit_Switches Parse_Kit_Switches(const std::vector<std::string>& arguments) {
  Kit_Switches switches;
  for (const std::string& argument : arguments) {
    // The wake-up word LORD passes from an OUT file is the module's, not the kit's, in whichever
    // of the three forms it comes.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-') ||
        Upper_Copy(argument.substr(1)) == "WAKEUP") {
      switches.other.push_back(argument);
      continue;
    }
    char letter = argument[1];
    // Only the letter is upper-cased; the value keeps its case, which matters for directory names.
    // "-g/bbs/lord" becomes G with "/bbs/lord".
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::string value = argument.substr(2);
    auto bad = [&](const char* wanted) {
      switches.errors.push_back("switch " + argument + ": " + wanted);
    };
    switch (letter) {
      case 'N':
        // The result is assigned before it is tested, so a bad number also clears the value of an
        // earlier /N; the other numeric switches work alike.
        if (!(switches.node = number<int>(value, 0, 999))) bad("needs a node number 0 to 999");
        break;
      case 'G':
        if (value.empty())
          bad("needs the LORD directory right after the G");
        else
          switches.game_dir = value;
        break;
      case 'L':
        switches.local = true;
        break;
      case 'H':
        // A Windows socket handle is a 32-bit number, a POSIX descriptor a small one.
        if (!(switches.socket_handle = number<int>(value, 0, 2147483647)))
          bad("needs a socket descriptor number");
        break;
      case 'T':
        if (!(switches.minutes = number<int>(value, 0, 65535))) bad("needs minutes 0 to 65535");
        break;
      case 'C':
        if (!(switches.comm_port = number<int>(value, 0, 32767))) bad("needs a port number");
        break;
      case 'S':
        // Minutes, a fraction allowed (/S0.5 is half a minute).
        switches.inactivity_minutes = number<double>(value, 0, 1440);
        // The range check lets 0 through, so it is refused here and reset, leaving the limit unset
        // instead of zero.
        if (!switches.inactivity_minutes || *switches.inactivity_minutes <= 0) {
          switches.inactivity_minutes.reset();
          bad("needs minutes above 0 and up to 1440");
        }
        break;
      case 'B':
        if (!(switches.baud = number<long>(value, 0, 100000000))) bad("needs a baud rate");
        break;
      case 'M':
        // The whole value must match; anything else leaves an earlier choice standing.
        if (value == "U" || value == "u" || value == "8")
          switches.utf8 = true;
        else if (value == "C" || value == "c")
          switches.utf8 = false;
        else
          bad("is /MU (UTF-8) or /MC (code page 437)");
        break;
      case 'Z':
        switches.raw_socket = true;
        break;
      case 'X':
        if (value.empty())
          bad("needs the file that describes the socket");
        else
          switches.socket_description = value;
        break;
      case '?':
        switches.help = true;
        break;
      default:
        bad("is not a switch of this program (see /?)");
        break;
    }
  }
  return switches;
}

// Limits and defaults appear here as plain text, so a change to the parser must be repeated by
// hand.
std::vector<std::string> Kit_Switch_Help() {
  return {
      "Murkhollow v3.00 - door switches ('-' may replace '/'; values follow the letter):",
      "  /N<node>    node number; the drop file is INFO.<node> in the LORD directory",
      "  /G<dir>     the LORD directory (game-module mode; LORD passes it)",
      "  /L          local session: the keyboard and screen of this terminal",
      "  /H<fd>      an inherited telnet socket (instead of line 11 of the drop file)",
      "  /Z          the socket carries no telnet (a raw connection)",
      "  /T<min>     minutes the caller has left (instead of line 5 of the drop file)",
      "  /C<port>    comm port, 0 = local (instead of line 9 of the drop file)",
      "  /S<min>     keyboard inactivity limit (default 4 minutes, 15 in a local session)",
      "  /B<baud>    the caller's baud rate (shown only)",
      "  /MU /MC     send UTF-8 / send code page 437 (default: code page 437, UTF-8 on a",
      "              local console whose locale is UTF-8)",
      "  /?          this list",
  };
}

}  // namespace murk
