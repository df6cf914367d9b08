#pragma once

#include <cstdint>
#include <string>

// The other processes of the lock tests: MURKTEST.EXE --lock-child <what> <guarded file> ...
//   count <file> <n>        n times: lock, read the 4-byte counter beside it, pause, write it + 1
//   hold <file> <signal>    lock, create <signal>, wait until <signal>.go exists, unlock
//   die <file> <signal>     lock, create <signal>, end without unlocking (as a crash would)
namespace murk::test {

int Lock_Child_Main(int argc, char** argv);
// The counter the count children keep in the guarded file itself.
std::int32_t Read_Counter(const std::string& path);
// The command line that starts one.
std::string Lock_Child_Command(const std::string& what, const std::string& guarded,
                               const std::string& argument);

}  // namespace murk::test
