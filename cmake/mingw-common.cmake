# The part of the two toolchain files that does not depend on the target: mingw-w64 with
# the posix thread model (so std::thread and std::mutex exist), the C/C++ runtimes linked
# statically (no libstdc++, libgcc or winpthread DLL has to travel with a program or an
# addon), and Wine as the emulator of the tests. Expects VELMO_TARGET_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${VELMO_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMO_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VELMO_TARGET_TRIPLE}-windres)
set(CMAKE_AR           ${VELMO_TARGET_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${VELMO_TARGET_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL      ${VELMO_TARGET_TRIPLE}-dlltool CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VELMO_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests built by this toolchain run under Wine (scripts/wine-test.sh puts the right one,
# wine or wine64, first on PATH as "wine").
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
