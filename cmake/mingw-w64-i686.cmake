# Cross build of the 32-bit (i686) Windows programs, for 32-bit Windows, which runs no 64-bit
# program (LORD's own Windows release is 32-bit). scripts/build-windows --32 uses it:
#   cmake -S . -B build-windows-32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MURK_MINGW_PREFIX i686-w64-mingw32)
set(MURK_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
