# Cross build of the Linux program for arm64 with Debian's aarch64
# toolchain. Tests run under qemu-user.
set(ZUNDATE_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
