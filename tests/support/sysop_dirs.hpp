#pragma once

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "support/read_back.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {

// A LORD directory made by the stand-in and a module directory with its configuration, for the
// sysop commands run in-process. The program file is a placeholder.
struct Sysop_Dirs {
  Sysop_Dirs() {
    std::filesystem::create_directories(module_dir);
    Replace_File(program, "program");
    standin::Create_Lord_Dir(lord_dir, standin::Parse_Lord_Setup(Default_Players, "players"), {});
    standin::Write_Module_Config(module_dir, standin::Default_Module_Config(module_dir, lord_dir));
  }
  Temp_Dir root;
  const std::string lord_dir = root / "Lord/";
  const std::string module_dir = root / "Lair/";
  const std::string program = module_dir + "murkhol3";
};

}  // namespace murk::test
