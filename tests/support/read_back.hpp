#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"

// Tests read back whole what the programs wrote, or what a test made, whatever its size: the
// limits the programs read their files with are the programs' own, and tested there.
namespace murk {

inline constexpr std::size_t Read_Back_Limit = std::size_t{1} << 30;

inline std::string Read_File(const std::string& path) {
  return Read_File(path, Read_Back_Limit);
}
inline std::optional<std::string> Read_File_If_Present(const std::string& path) {
  return Read_File_If_Present(path, Read_Back_Limit);
}
inline std::vector<std::string> Read_Lines(const std::string& path, std::size_t max_length = 255) {
  return Split_Lines(Read_File(path, Read_Back_Limit), max_length);
}

}  // namespace murk
