# Cross-builds the Windows front-end with Debian's MinGW-w64 (64-bit, the posix thread flavour:
# the win32 flavour has no C++20 <mutex> or <thread>). The program is linked statically, so
# huevane.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE header, so the header's checksum does not change with it either: the
# same sources link to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
# No symbols in a release: they would be most of the executable.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Tests built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Only the colour core and the Win32 front-end are built: no Qt is searched for.
set(HUEVANE_FRONTEND win32 CACHE STRING "Which front-end to build: qt or win32")
