// The parts of platform/files.hpp that are the same on every system: names taken apart, text
// split into lines and joined again, and the temporary files of whole-file rewrites.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/lock_primitives.hpp"
#include "platform/temporary_names.hpp"

namespace murk {

std::string Directory_Of(const std::string& path) {
  auto slash = path.find_last_of(Path_Separators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Name_Of(const std::string& path) {
  auto slash = path.find_last_of(Path_Separators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Is_Rooted(std::string_view path) {
  if (path.empty()) return false;
  const std::string_view separators = Path_Separators;
  if (separators.find(path.front()) != std::string_view::npos && path.front() != ':') return true;
  // A drive letter and its colon.
  return Names_Ignore_Case && path.size() >= 2 && path[1] == ':';
}

namespace {

Io_Error past_the_limit(const std::string& path, std::uint64_t size, std::size_t limit) {
  return Io_Error("reading", Resolve_Path(path), Past_The_Limit,
                  "it holds " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(limit) + " that any real one holds");
}

}  // namespace

std::optional<std::string> Read_File_If_Present(const std::string& path, std::size_t limit) {
  std::optional<File_Part> part = Read_File_Part(path, limit);
  if (!part) return std::nullopt;
  if (part->file_size > limit) throw past_the_limit(path, part->file_size, limit);
  return std::move(part->bytes);
}

void Require_Within_Limit(const std::string& path, std::size_t limit) {
  const std::optional<File_Part> size = Read_File_Part(path, 0);
  if (size && size->file_size > limit) throw past_the_limit(path, size->file_size, limit);
}

std::string Read_File(const std::string& path, std::size_t limit) {
  std::optional<std::string> content = Read_File_If_Present(path, limit);
  if (!content) throw Io_Error("opening", Resolve_Path(path), ENOENT);
  return std::move(*content);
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

std::string Join_Lines(const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

std::string Temporary_Stem(const std::string& target, long pid) {
  return target + ".~" + std::to_string(pid) + ".";
}

namespace {

// The process id in a name Temporary_Stem began, or nothing for any other name.
std::optional<long> temporary_owner(std::string_view name) {
  auto mark = name.rfind(".~");
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = name.substr(mark + 2);
  auto dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return std::nullopt;
  auto all_digits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view pid = rest.substr(0, dot);
  if (!all_digits(pid) || !all_digits(rest.substr(dot + 1)) || pid.size() > 9) return std::nullopt;
  return std::stol(std::string(pid));
}

}  // namespace

void Remove_Left_Over_Temporaries(const std::string& dir) {
  for (const std::string& name : Directory_Names(dir)) {
    const std::optional<long> owner = temporary_owner(name);
    // A live process (ours, or one that took over a dead one's number) may still be writing it.
    if (!owner || Process_Running(*owner)) continue;
    try {
      Delete_If_Present(dir + name);
    } catch (const Io_Error&) {
      // One that cannot be removed now is tried again at the next start.
    }
  }
}

}  // namespace murk
