/*
 * Converts between the seven-line configuration text and Igm_Config. Both directions rely on the
 * same line order, so a field added or moved in one must change in the other.
 */
#include "common/igm_config.hpp"

#include <vector>

#include "platform/files.hpp"
#include "text/numbers.hpp"

namespace murk {

Igm_Config Parse_Igm_Config(std::string_view content) {
  // Without the mark, find gives npos and substr keeps the whole text.
  std::vector<std::string> lines = Split_Lines(content.substr(0, content.find('\x1a')), 255);
  // Pads a short file with empty lines, so the fixed indexes below stay in range.
  lines.resize(7);
  Igm_Config config;
  config.Lord_Path = lines[0].substr(0, 100);
  config.Igm_Path = lines[1].substr(0, 100);
  config.Sysop_Name = lines[2].substr(0, 50);
  config.Sysop_Lord_Name = lines[3].substr(0, 20);
  config.Bbs_Name = lines[4].substr(0, 50);
  config.Visits_Per_Day = Text_To_Int(lines[5]);
  config.Wishes_Per_Day = Text_To_Int(lines[6]);
  return config;
}

std::string Format_Igm_Config(const Igm_Config& config) {
  return Join_Lines({config.Lord_Path, config.Igm_Path, config.Sysop_Name, config.Sysop_Lord_Name,
                     config.Bbs_Name, std::to_string(config.Visits_Per_Day),
                     std::to_string(config.Wishes_Per_Day)});
}

}  // namespace murk
