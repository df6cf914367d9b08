// scripts/check-layers, run over small trees of its own: an include that reaches upward fails it
// wherever it stands and however it is written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

// The status stays -1 when popen fails or a signal ends the shell; neither test expects that
// value, so such a run fails both.
struct Layers_Run {
  int status = -1;
  std::string output;  // standard error and standard output
};

// Writes the files (path under the tree, content) and runs the script over the tree.
Layers_Run Check_Layers_Of(const std::vector<std::pair<std::string, std::string>>& files) {
  Temp_Dir tree("murk-layers");
  for (const auto& [path, content] : files) {
    std::filesystem::create_directories(std::filesystem::path(tree / path).parent_path());
    Replace_File(tree / path, content);
  }
  // The single quotes keep a path with blanks one word for the shell; 2>&1 is needed because popen
  // hands over standard output alone.
  const std::string command =
      std::string("'") + MURK_SOURCE_DIR + "/scripts/check-layers' '" + tree.Path() + "' 2>&1";
  Layers_Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  // Only a read of 0 bytes ends the loop, so the pipe is drained before pclose waits and the
  // script cannot stay blocked on a full pipe.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
  // WEXITSTATUS turns it back into 1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Check_Layers, An_Upward_Include_Fails_Wherever_It_Stands_And_However_It_Is_Written) {
  const struct {
    const char* what;
    const char* file;
    const char* content;
    const char* reported;
  } cases[] = {
      {"in a folder of a layer's folder", "src/platform/windows/files.cpp",
       "#include <cstdio>\n#include \"core/rules.hpp\"\n",
       "src/platform/windows/files.cpp:2: platform includes the higher layer core: core/rules.hpp"},
      {"indented, with blanks after the #", "src/core/daily.cpp",
       "#if 1\n  #  include \"lair/vault.hpp\"\n#endif\n",
       "src/core/daily.cpp:2: core includes the higher layer lair: lair/vault.hpp"},
      {"in angle brackets", "src/text/door.cpp", "#include <visit/startup.hpp>\n",
       "src/text/door.cpp:1: text includes the higher layer visit: visit/startup.hpp"},
      {"relative to the file", "src/common/record.hpp", "#include \"../sysop/install.hpp\"\n",
       "src/common/record.hpp:1: common includes the higher layer sysop: sysop/install.hpp"},
      {"in a folder that is no layer", "src/gadgets/thing.cpp", "", "src/gadgets/ is not a layer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No case writes core/rules.hpp, so the script has to judge an include by its path, not by
    // opening the file it names.
    const Layers_Run run = Check_Layers_Of(
        {{"src/lair/vault.hpp", "#include \"core/rules.hpp\"\n"}, {c.file, c.content}});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  }
}

// Near misses that must pass: a bare file name, a system header with a folder in it (sys/stat.h),
// and ../text/door.hpp, which from src/lair leads down to text.
TEST(Check_Layers, Includes_Of_The_Same_Layer_Or_Lower_Ones_Pass) {
  const Layers_Run run = Check_Layers_Of({
      {"src/platform/windows/files.cpp",
       "#include \"platform/files.hpp\"\n#include \"windows_support.hpp\"\n#include <windows.h>\n"},
      {"src/lair/vault.cpp",
       "#include \"lair/vault.hpp\"\n  # include \"core/rules.hpp\"\n#include "
       "\"../text/door.hpp\"\n"},
      {"src/main/murkhol3.cpp", "#include <sys/stat.h>\n#include \"sysop/install.hpp\"\n"},
  });
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace murk::test
