// A whole-file rewrite reaches the disk in the order that survives a power cut: the new file's
// data synced before it is renamed over the old one, and the directory synced after. The test
// program puts its own fdatasync, fsync and rename in front of the C library's (they pass every
// call on) and notes the calls while a test listens.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/visit_fixture.hpp"

namespace {

// The calls noted while a test listens: "sync <path>", "rename <from> <to>".
std::vector<std::string>* listening = nullptr;

std::string Path_Of(int fd) {
  char path[PATH_MAX];
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return length < 0 ? std::string("?") : std::string(path, static_cast<std::size_t>(length));
}

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fdatasync(int fd) {
  if (listening) listening->push_back("sync " + Path_Of(fd));
  return Next<int(int)>("fdatasync")(fd);
}

extern "C" int fsync(int fd) {
  if (listening) listening->push_back("sync " + Path_Of(fd));
  return Next<int(int)>("fsync")(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (listening) listening->push_back(std::string("rename ") + from + " " + to);
  return Next<int(const char*, const char*)>("rename")(from, to);
}

namespace murk {
namespace {

TEST(Rewrite_Sync, The_New_File_Is_Synced_Before_The_Rename_And_The_Directory_After) {
  test::Temp_Dir dir("murk-sync");
  // The directory as the kernel names it (without its trailing separator), as /proc shows paths.
  const std::string real_dir = std::filesystem::canonical(dir.Path()).string();
  const std::string target = real_dir + "/MURKTIME.DAT";
  Replace_File(target, "old");

  std::vector<std::string> calls;
  listening = &calls;
  Replace_File(target, "new");
  listening = nullptr;

  EXPECT_EQ(Read_File(target), "new");
  // One rename of a temporary file beside the target onto it...
  std::size_t renamed = calls.size();
  std::string temporary;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string suffix = " " + target;
    if (calls[i].starts_with("rename ") && calls[i].ends_with(suffix)) {
      renamed = i;
      temporary = calls[i].substr(7, calls[i].size() - 7 - suffix.size());
    }
  }
  ASSERT_LT(renamed, calls.size()) << testing::PrintToString(calls);
  EXPECT_EQ(temporary.substr(0, temporary.rfind('/')), real_dir);
  // ... its data synced first, and the directory synced after.
  std::size_t data_synced = calls.size(), dir_synced = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == "sync " + temporary && i < renamed) data_synced = i;
    if (calls[i] == "sync " + real_dir && i > renamed) dir_synced = i;
  }
  EXPECT_LT(data_synced, renamed) << testing::PrintToString(calls);
  EXPECT_LT(dir_synced, calls.size()) << testing::PrintToString(calls);
}

}  // namespace
}  // namespace murk
