#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"

// A LORD directory made by the stand-in, with one player, and the module installed beside it,
// under a temporary root that goes away with the object.
struct Bench_Lord {
  explicit Bench_Lord(const std::string& name)
      : root(std::filesystem::temp_directory_path() /
             ("murk-" + name + "-" + std::to_string(::getpid()))),
        lord(root + "/lord/"),
        lair(root + "/lair/"),
        program(lair + "murkhol3") {
    namespace fs = std::filesystem;
    fs::create_directories(lair);
    fs::create_symlink(std::string(MURK_BIN_DIR) + "/murkhol3", program);
    fs::copy_file(std::string(MURK_SOURCE_DIR) + "/data/MURKHOL3.ANS", lair + "MURKHOL3.ANS");
    murk::standin::Create_Lord_Dir(
        lord,
        murk::standin::Parse_Lord_Setup("[player]\nName = Tess\nReal_Name = Tess Tester\n",
                                        "players"),
        {program});
    murk::standin::Write_Module_Config(lair, murk::standin::Default_Module_Config(lair, lord));
    murk::standin::Write_Info(lord, 1, 0, {});
  }
  ~Bench_Lord() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  Bench_Lord(const Bench_Lord&) = delete;
  Bench_Lord& operator=(const Bench_Lord&) = delete;

  const std::string root;
  const std::string lord;  // with a trailing separator
  const std::string lair;  // the module directory
  const std::string program;
};
