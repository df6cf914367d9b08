/*
 * Runs a helper process that works under a file lock and tells its parent how it went through exit
 * codes and signal files. Lock_Child_Command builds the command line that starts it, and
 * Lock_Child_Main does the work. The counter is a single 4-byte record with the low byte first, so
 * Read_Counter and write_counter must keep the same byte order.
 */
#include "lock_child.hpp"

#include <cstdint>
#include <exception>
#include <iostream>
#include <string>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "platform/windows/windows_support.hpp"
#include "win_driver.hpp"

namespace murk::test {
namespace {}  // namespace

std::int32_t Read_Counter(const std::string& path) {
  Record_File file(path, 4, Record_File::Mode::Create_If_Missing);
  std::uint8_t bytes[4] = {};
  // A record that cannot be read counts as 0, so counting starts from a new file.
  if (!file.Read(0, bytes)) return 0;
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
}

namespace {

void write_counter(const std::string& path, std::int32_t value) {
  Record_File file(path, 4, Record_File::Mode::Create_If_Missing);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 24)};
  file.Write(0, bytes);
}

}  // namespace

// argv[0] is the mode, not the program name. Returns 2 for missing arguments or an unknown mode
// and 3 for an exception.
int Lock_Child_Main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[0];
  const std::string guarded = argv[1];
  const std::string argument = argv[2];
  const Lock_Context locks;
  try {
    if (what == "count") {
      const int times = std::stoi(argument);
      for (int i = 0; i < times; ++i) {
        File_Lock lock = Lock_File(locks, guarded);
        // Read, give the others a moment to run, write back: a lost update shows whenever two
        // processes are inside at once.
        const std::int32_t value = Read_Counter(guarded);
        ::Sleep(0);
        write_counter(guarded, value + 1);
      }
      return 0;
    }
    if (what == "hold" || what == "die") {
      File_Lock lock = Lock_File(locks, guarded);
      // Written only once the lock is held, so a parent that sees the file knows the lock is
      // taken.
      Replace_File(argument, "held\r\n");
      // TerminateProcess runs no destructors, so the lock is not released on the way out.
      if (what == "die") ::TerminateProcess(::GetCurrentProcess(), 7);
      while (!File_Exists(argument + ".go"))
        ::Sleep(5);
      lock.Unlock();
      return 0;
    }
  } catch (const std::exception& error) {
    std::cerr << "lock child: " << error.what() << std::endl;
    return 3;
  }
  return 2;
}

std::string Lock_Child_Command(const std::string& what, const std::string& guarded,
                               const std::string& argument) {
  return Built_Programs_Dir() + "MURKTEST.EXE --lock-child " + what + " " + guarded + " " +
         argument;
}

}  // namespace murk::test
