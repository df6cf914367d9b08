/*
 * Reads a 14-line drop file into Info_Drop and writes it back in the same line order. Text fields
 * are cut to their widths on reading, and numbers go through one strict parser that yields -1
 * instead of failing. Writing takes the minutes from its caller, not from the parsed record.
 */
#include "common/info_drop.hpp"

#include <charconv>
#include <limits>
#include <vector>

#include "platform/files.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The result is a view into the caller's text, so it must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The number on the line, or -1 in the field's width when it is no number or does not fit.
template <typename T>
T number(std::string_view line) {
  std::string_view text = trimmed(line);
  // std::from_chars accepts a minus sign but no leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12" parses, "12a" does not.
  bool parsed = !text.empty() && error == std::errc() && end == text.data() + text.size();
  // The range test comes before the narrowing cast: 300 for the 8-bit PlayNum becomes 255, which
  // is -1 in that width, not 44.
  if (!parsed || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    return static_cast<T>(-1);
  return static_cast<T>(value);
}

}  // namespace

Info_Drop Parse_Info_Drop(std::string_view content) {
  std::vector<std::string> lines = Split_Lines(content, 255);
  lines.resize(14);
  Info_Drop info;
  info.PlayNum = number<std::uint8_t>(lines[0]);
  info.Graphics = lines[1].substr(0, 2);
  // YES may stand anywhere in the line and in any letter case, so the "RIP YES" written below
  // reads back as true.
  info.Rip = Upper_Copy(lines[2]).find("YES") != std::string::npos;
  info.Fairy = Upper_Copy(lines[3]).find("YES") != std::string::npos;
  info.Minutes_Left = number<std::uint16_t>(lines[4]);
  info.User_Name = lines[5].substr(0, 50);
  info.First_Name = lines[6].substr(0, 20);
  info.Last_Name = lines[7].substr(0, 20);
  info.Comm_Port = number<std::int16_t>(lines[8]);
  info.Baud_Rate = number<std::int32_t>(lines[9]);
  info.Comm_Handle = number<std::int32_t>(lines[10]);
  info.Port_Type = lines[11].substr(0, 8);
  // Kept untrimmed so that it can be written back as read; only the comparison for Registered uses
  // a trimmed, upper-case copy.
  info.Status_Word = lines[12];
  info.Registered = Upper_Copy(trimmed(lines[12])) == "REGISTERED";
  info.Clean_Mode = Upper_Copy(lines[13]) != "CLEAN MODE OFF";
  return info;
}

// Registered has no line of its own: Status_Word carries it, so changing the flag alone does not
// alter the output.
std::string Format_Info_Drop(const Info_Drop& info, std::uint16_t minutes_left) {
  std::vector<std::string> lines = {
      std::to_string(info.PlayNum),
      info.Graphics,
      std::string("RIP ") + (info.Rip ? "YES" : "NO"),
      std::string("FAIRY ") + (info.Fairy ? "YES" : "NO"),
      std::to_string(minutes_left),
      info.User_Name,
      info.First_Name,
      info.Last_Name,
      std::to_string(info.Comm_Port),
      std::to_string(info.Baud_Rate),
      std::to_string(info.Comm_Handle),
      info.Port_Type,
      info.Status_Word,
      info.Clean_Mode ? "CLEAN MODE ON" : "CLEAN MODE OFF",
  };
  return Join_Lines(lines);
}

}  // namespace murk
