#pragma once

#include <string>
#include <vector>

#include "common/player_record.hpp"

// Module records (MURKPLAY.DAT) written directly, for the editor's tests.
namespace murk::test {

// A player's record with the names and numbers given and every daily field zero.
Player_Record Module_Player(const std::string& real_name, const std::string& lord_name,
                            int player_num, int spouse_num = -1);
// The file's bytes: the records one after the other.
std::string Database_Bytes(const std::vector<Player_Record>& records);

}  // namespace murk::test
