#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/info_drop.hpp"
#include "common/lock_file.hpp"
#include "common/lord_player.hpp"

// LORD's files as plain operations, each taking the lock its file needs.
namespace murk {

inline constexpr int Max_Lord_Players = 150;

// INFO.<node>; nullopt when the file does not exist. Read and written without a lock (per node).
// Only its first Info_Drop_Limit bytes are read.
std::optional<Info_Drop> Read_Info_Drop(const std::string& path);
// Writes INFO.<node> whole (unless it holds those lines already).
void Write_Info_Drop(const std::string& path, const Info_Drop& info, std::uint16_t minutes_left);

// PLAYER.DAT record `index`, under the lock; nullopt when the file does not exist or ends before
// that record.
std::optional<Lord_Player> Read_Lord_Player(const Lock_Context& locks, const std::string& path,
                                            int index);
// Writes the whole record over record `index`, under the lock. PLAYER.DAT is LORD's: it is never
// created nor made longer here, so a record that is not there already throws Io_Error.
void Write_Lord_Player(const Lock_Context& locks, const std::string& path, int index,
                       const Lord_Player& player);
// Record `index` as it is on disk now, changed by `change` and written back (when the change
// changed anything), all under the lock, so nothing another program wrote meanwhile is lost; the
// record as it now stands. Throws Io_Error, as
// Write_Lord_Player does, when the record is not there.
Lord_Player Update_Lord_Player(const Lock_Context& locks, const std::string& path, int index,
                               const std::function<void(Lord_Player&)>& change);
// Number of whole records in PLAYER.DAT (0 when it does not exist).
int Lord_Player_Count(const Lock_Context& locks, const std::string& path);

// Appends one news item to LOGNOW.TXT (created when missing): an empty line, slots 1 and 2, then
// slots 3 and 4 unless they are exactly a single blank. Each slot is cut at 255 characters and
// made plain text (Plain_Text), so every item keeps its lines.
void Append_News(const Lock_Context& locks, const std::string& news_path,
                 const std::array<std::string, 4>& slots);

// The first integer of a marriage file (MARRAGE.DAT, MARBARD.DAT); nullopt when the file does not
// exist or holds no number.
std::optional<int> Read_Marriage_File(const Lock_Context& locks, const std::string& path);

}  // namespace murk
