#pragma once

#include <string>
#include <string_view>

namespace murk {

// The seven lines of MURKHOL3.DAT.
struct Igm_Config {
  std::string Lord_Path;        // 100 characters, with a trailing separator
  std::string Igm_Path;         // 100 characters, with a trailing separator
  std::string Sysop_Name;       // 50
  std::string Sysop_Lord_Name;  // 20
  std::string Bbs_Name;         // 50
  int Visits_Per_Day = 0;       // 0..10 once checked
  int Wishes_Per_Day = 0;       // 0..10 once checked
};

// A DOS end-of-file mark ends the text, as DOS programs read it; what follows is not read. Lines
// longer than their field are cut; a number is read up to the first character that cannot
// belong to it, an empty or non-numeric line reads as 0. The limits are not checked here.
Igm_Config Parse_Igm_Config(std::string_view content);
std::string Format_Igm_Config(const Igm_Config& config);

}  // namespace murk
