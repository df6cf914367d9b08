// The parts of platform/files.hpp that are the same on every system: names taken apart and text
// split into lines and joined again.
#include <cerrno>

#include "platform/files.hpp"
#include "platform/io_error.hpp"

namespace murk {

std::string Directory_Of(const std::string& path) {
  auto slash = path.find_last_of(Path_Separators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Name_Of(const std::string& path) {
  auto slash = path.find_last_of(Path_Separators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Read_File(const std::string& path) {
  auto content = Read_File_If_Present(path);
  if (!content) throw Io_Error("opening", Resolve_Path(path), ENOENT);
  return *content;
}

std::vector<std::string> Split_Lines(std::string_view content, std::size_t max_length) {
  std::vector<std::string> lines;
  while (!content.empty()) {
    auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, max_length));
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> Read_Lines(const std::string& path, std::size_t max_length) {
  return Split_Lines(Read_File(path), max_length);
}

std::string Join_Lines(const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

}  // namespace murk
