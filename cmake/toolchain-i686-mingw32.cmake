# Cross-compiles the 32-bit Windows deliverables (the client is a 32-bit program).
set(VELMO_TARGET_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
