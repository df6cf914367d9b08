/*
 * Reads and writes the small files shared with LORD, mostly as one open, use and close per call.
 * Functions that take a Lock_Context hold the File_Lock in a local, so it spans the file access
 * and is released on each way out, exceptions included. The readers turn a missing file into
 * nullopt or 0, while the two record writers throw when the index lies outside the file. No state
 * is kept between calls, so an index or count may be out of date by the next one.
 */
#include "common/lord_files.hpp"

#include <cerrno>
#include <utility>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/cp437.hpp"
#include "text/numbers.hpp"

namespace murk {

std::optional<Info_Drop> Read_Info_Drop(const std::string& path) {
  std::optional<File_Part> content = Read_File_Part(path, Info_Drop_Limit);
  if (!content) return std::nullopt;
  return Parse_Info_Drop(content->bytes);
}

void Write_Info_Drop(const std::string& path, const Info_Drop& info, std::uint16_t minutes_left) {
  const std::string content = Format_Info_Drop(info, minutes_left);
  // A drop file that already says it all (a short visit leaves the minutes as they were) is not
  // rewritten.
  const std::optional<File_Part> now = Read_File_Part(path, content.size());
  // The read stops at the new text's length, so a longer old file could match in its first bytes;
  // Whole() keeps such a file from passing as equal.
  if (now && now->Whole() && now->bytes == content) return;
  Replace_File(path, content);
}

std::optional<Lord_Player> Read_Lord_Player(const Lock_Context& locks, const std::string& path,
                                            int index) {
  // Tested before the cast: -1 as a size_t would be a huge record number.
  if (index < 0) return std::nullopt;
  File_Lock lock = Lock_File(locks, path);
  if (!File_Exists(path)) return std::nullopt;
  Record_File file(path, Lord_Player::Record_Size, Record_File::Mode::Read_Only);
  Lord_Player player;
  if (!file.Read(static_cast<std::size_t>(index), player.Bytes())) return std::nullopt;
  return player;
}

void Write_Lord_Player(const Lock_Context& locks, const std::string& path, int index,
                       const Lord_Player& player) {
  File_Lock lock = Lock_File(locks, path);
  Record_File file(path, Lord_Player::Record_Size, Record_File::Mode::Read_Write);
  // An index equal to the count would extend the file, so with 150 records only 0 to 149 pass.
  if (index < 0 || static_cast<std::size_t>(index) >= file.Record_Count())
    throw Io_Error("writing record " + std::to_string(index) + " of", file.path(), ERANGE);
  file.Write(static_cast<std::size_t>(index), player.Bytes());
}

Lord_Player Update_Lord_Player(const Lock_Context& locks, const std::string& path, int index,
                               const std::function<void(Lord_Player&)>& change) {
  File_Lock lock = Lock_File(locks, path);
  Record_File file(path, Lord_Player::Record_Size, Record_File::Mode::Read_Write);
  Lord_Player player;
  if (index < 0 || !file.Read(static_cast<std::size_t>(index), player.Bytes()))
    throw Io_Error("writing record " + std::to_string(index) + " of", file.path(), ERANGE);
  // The copy lets the bytes be compared after the callback. If `change` throws, the write is never
  // reached and the record stays as it was.
  const Lord_Player before = player;
  change(player);
  if (!(player == before)) file.Write(static_cast<std::size_t>(index), player.Bytes());
  return player;
}

int Lord_Player_Count(const Lock_Context& locks, const std::string& path) {
  File_Lock lock = Lock_File(locks, path);
  if (!File_Exists(path)) return 0;
  Record_File file(path, Lord_Player::Record_Size, Record_File::Mode::Read_Only);
  // Not capped at Max_Lord_Players.
  return static_cast<int>(file.Record_Count());
}

void Append_News(const Lock_Context& locks, const std::string& news_path,
                 const std::array<std::string, 4>& slots) {
  std::string item = " \r\n";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // An empty slot is not a single blank, so it still adds its line end.
    if (i >= 2 && slots[i] == " ") continue;
    // A name in a slot may hold line ends or a Ctrl-Z, which would split the item or end the file.
    item += Plain_Text(slots[i].substr(0, Short_String_Length));
    item += "\r\n";
  }
  File_Lock lock = Lock_File(locks, news_path);
  Append_Text(news_path, item);
}

std::optional<int> Read_Marriage_File(const Lock_Context& locks, const std::string& path) {
  std::optional<std::string> content;
  {
    // The inner block ends the lock before the parsing, which needs only the copied bytes.
    File_Lock lock = Lock_File(locks, path);
    if (std::optional<File_Part> start = Read_File_Part(path, First_Line_Limit))
      content = std::move(start->bytes);
  }
  if (!content) return std::nullopt;
  // The first item: blanks, tabs and line ends before it are skipped, as a Pascal read does.
  std::size_t start = content->find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return std::nullopt;
  char first = (*content)[start];
  bool digit_follows =
      start + 1 < content->size() && (*content)[start + 1] >= '0' && (*content)[start + 1] <= '9';
  // A sign counts only with a digit right after it: "-5" goes on, "-" and "-x" give nullopt.
  if (!(first >= '0' && first <= '9') && !((first == '-' || first == '+') && digit_follows))
    return std::nullopt;
  return Text_To_Int(std::string_view(*content).substr(start));
}

}  // namespace murk
