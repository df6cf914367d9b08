# Cross build of the Windows programs with Debian's mingw-w64 toolchain (the POSIX-threads
# variant, which C++20's <thread> and <filesystem> need). scripts/build-windows uses it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MURK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MURK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MURK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MURK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine's 64-bit loader runs the test programs (the wine wrapper asks for a 32-bit Wine as well).
find_program(MURK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
