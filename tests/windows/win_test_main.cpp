#include <gtest/gtest.h>

#include <cstring>

#include "lock_child.hpp"

// MURKTEST.EXE runs the tests; started with --lock-child it is one of the processes a lock test
// starts (there is no fork on Windows).
int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--lock-child") == 0)
    return murk::test::Lock_Child_Main(argc - 2, argv + 2);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
