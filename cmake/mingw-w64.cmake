# The part of the Windows cross builds that both toolchain files share (mingw-w64-x86_64.cmake,
# mingw-w64-i686.cmake): Debian's mingw-w64 compilers in their POSIX-threads variant, which
# C++20's <thread> and <filesystem> need, and Wine to run the test programs. The including file
# sets MURK_MINGW_PREFIX, CMAKE_SYSTEM_PROCESSOR and MURK_WINE_LOADER.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MURK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MURK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MURK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine's own loader for this width runs the test programs (the wine wrapper script would ask for
# the other width as well).
find_program(MURK_WINE NAMES ${MURK_WINE_LOADER} wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
