#pragma once

#include <cstddef>

#include "common/old_player_record.hpp"
#include "common/player_record.hpp"

// How much of each file the programs read at most: for each file a limit that no real file of its
// kind comes near, so that a file grown huge by a fault (or made so), or a name that leads to an
// endless device, costs neither memory nor time. Nothing past a limit is ever read.
namespace murk {

inline constexpr std::size_t KiB = 1024;

// MURKPLAY.DAT: record numbers are held in one byte, so a database holds at most 256 records.
inline constexpr std::size_t Player_Db_Limit =
    std::size_t{Max_Player_Records} * Player_Record::Record_Size;
// MK27PLAY.DAT, the old database, held in one byte's record numbers as well.
inline constexpr std::size_t Old_Db_Limit =
    std::size_t{Max_Player_Records} * Old_Player_Record::Record_Size;
// MURKHOL3.DAT: seven lines of at most 100 characters (under 1 KiB).
inline constexpr std::size_t Config_File_Limit = 64 * KiB;
// MURKEDIT.CFG: one directory line.
inline constexpr std::size_t Editor_Config_Limit = 64 * KiB;
// MURKTALK.TXT: trimmed to one page of lines (about 2 KiB) after every entry.
inline constexpr std::size_t Gossip_File_Limit = 256 * KiB;
// MURKHOL3.ANS: ANSI art of a screen or two (the one shipped is under 4 KiB).
inline constexpr std::size_t Title_Screen_Limit = 256 * KiB;
// MK-USAGE.TXT: three reports of a line for each of at most 256 records (under 64 KiB).
inline constexpr std::size_t Usage_File_Limit = 1024 * KiB;
// INFO.<node>: LORD's 14 short lines.
inline constexpr std::size_t Info_Drop_Limit = 64 * KiB;
// 3RDPARTY.DAT: two lines for each of LORD's add-ons (a few KiB).
inline constexpr std::size_t Third_Party_Limit = 1024 * KiB;
// OUT.<n>, MARRAGE.DAT, MARBARD.DAT, MURKTIME.DAT: only their first line, number or date is
// read.
inline constexpr std::size_t First_Line_Limit = 4 * KiB;

}  // namespace murk
