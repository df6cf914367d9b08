#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/lock_file.hpp"

// The shared gossip file MURKTALK.TXT: two lines per entry (speaker, text), oldest first, each
// operation under the file's lock.
namespace murk {

// Writes the built-in conversation only when there is no gossip file. The test and the creation
// are one step under the file's lock, so an entry another node has just added is never replaced.
void Create_Default_Gossip_If_Missing(const Lock_Context& locks, const std::string& path);
// Appends one entry's two lines in one write, so they always stay together.
void Append_Gossip_Entry(const Lock_Context& locks, const std::string& path,
                         const std::string& speaker_line, const std::string& text_line);
// Every line of the file (none when it is missing), each cut to a short string. Of a file larger
// than any real one (Gossip_File_Limit) only the newest lines, at its end, are read.
std::vector<std::string> Read_Gossip_Lines(const Lock_Context& locks, const std::string& path);

struct Gossip_Trim {
  bool bypassed = false;  // the file held fewer lines than are kept, and was left alone
  std::size_t lines = 0;  // the lines it held then
};
// Keeps the newest page_lines - 2 lines. The lock is held from the count to the replacement, so
// an entry another node appends meanwhile is never lost, and the file is replaced by renaming a
// finished copy over it, so it is never missing. A missing file is left missing. Of a file larger
// than any real one only its end is read, which holds the newest lines.
Gossip_Trim Trim_Gossip(const Lock_Context& locks, const std::string& path,
                        std::uint8_t page_lines);

}  // namespace murk
