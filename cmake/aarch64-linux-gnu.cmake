# Cross build of the Linux program for arm64 with Debian's aarch64
# toolchain. Tests run under qemu-user.
set(ZUNDATE_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# Every test program runs under the emulator; -L finds the target's
# loader and libraries for any that is not static.
find_program(ZUNDATE_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUNDATE_QEMU} -L /usr/aarch64-linux-gnu)
