#include "common/gossip_file.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "platform/files.hpp"

namespace murk {
namespace {

// The trim copies lines of at most this many characters; the listing reads up to a short string.
constexpr std::size_t Trim_Line_Max = 80;
constexpr std::size_t Show_Line_Max = 255;

constexpr const char* Default_Gossip[] = {
    "  `0Leilani`3 said:",
    "  `%Alec, who's that guy Seth you brought back to the Lair last night?",
    "  `0Alec`3 said:",
    "  `%Uhhhh... Some wandering warrior I ran into in the woods!",
    "  `0Leilani`3 said:",
    "  `%I wonder if he'll show up like he said he would ..",
    "  `0Seth Able`3 said:",
    "  `%Hey Leilani, How are you doing today?",
    "  `0Leilani`3 said:",
    "  `%Hi ya cute stuff!  I just knew you'd come back to see me!",
    "  `0Alec`3 said:",
    "  `%Oh, please, not the mushy stuff again!",
    "  `0Leilani`3 said:",
    "  `%Clam it Alec! So, Seth, did ya enjoy the pond of ecstacy?",
    "  `0Seth Able`3 said:",
    "  `%But of course darling! <wink>",
    "  `0Garrick`3 said:",
    "  `%So this is what popularity gets you? <grin>",
};

struct Newest_Lines {
  std::vector<std::string> lines;
  bool whole_file = true;
};

// The newest lines of the file, from at most its last Gossip_File_Limit bytes: of a larger file
// the first line read is only the end of a line, and is left out.
std::optional<Newest_Lines> newest_lines(const std::string& path, std::size_t max_length) {
  std::optional<File_Part> part = Read_File_Part(path, Gossip_File_Limit, Read_From::End);
  if (!part) return std::nullopt;
  std::string_view text = part->bytes;
  if (!part->Whole()) {
    const std::size_t line_end = text.find('\n');
    text = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
  }
  return Newest_Lines{Split_Lines(text, max_length), part->Whole()};
}

std::string default_content() {
  std::string content;
  for (const char* line : Default_Gossip) {
    content += line;
    content += "\r\n";
  }
  return content;
}

}  // namespace

void Create_Default_Gossip_If_Missing(const Lock_Context& locks, const std::string& path) {
  // This test without the lock spares the usual case a wait. Only the second test, under the lock,
  // decides, since another node may create the file in between.
  if (File_Exists(path)) return;
  File_Lock lock = Lock_File(locks, path);
  if (!File_Exists(path)) Replace_File(path, default_content());
}

void Append_Gossip_Entry(const Lock_Context& locks, const std::string& path,
                         const std::string& speaker_line, const std::string& text_line) {
  File_Lock lock = Lock_File(locks, path);
  Append_Text(path, speaker_line + "\r\n" + text_line + "\r\n");
}

std::vector<std::string> Read_Gossip_Lines(const Lock_Context& locks, const std::string& path) {
  File_Lock lock = Lock_File(locks, path);
  std::optional<Newest_Lines> newest = newest_lines(path, Show_Line_Max);
  return newest ? std::move(newest->lines) : std::vector<std::string>();
}

Gossip_Trim Trim_Gossip(const Lock_Context& locks, const std::string& path,
                        std::uint8_t page_lines) {
  const std::size_t keep = page_lines >= 2 ? page_lines - 2u : 0u;
  if (!File_Exists(path)) return {};
  File_Lock lock = Lock_File(locks, path);
  std::optional<Newest_Lines> newest = newest_lines(path, Trim_Line_Max);
  if (!newest) return {};
  std::vector<std::string>& lines = newest->lines;
  // An empty file still counts as the one (empty) line a reader finds in it. A file larger than
  // the limit holds more lines than were read, however few that is.
  const std::size_t count = std::max<std::size_t>(lines.size(), 1);
  if (count < keep && newest->whole_file) return {.bypassed = true, .lines = count};
  const std::size_t drop = std::min(count - keep, lines.size());
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
  Replace_File(path, Join_Lines(lines));
  return {};
}

}  // namespace murk
