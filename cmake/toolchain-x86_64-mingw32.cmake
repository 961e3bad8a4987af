# Cross-compiles 64-bit Windows binaries from the same sources as the 32-bit deliverables.
# They exist so that the whole test suite runs on machines that execute 64-bit user code
# only (no IA-32 emulation): there Wine's wine64 runs them. The deliverables stay 32-bit.
set(VELMO_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
