# Cross build of the Linux program for 32-bit ARM with Debian's armel
# toolchain: ARMv5TE, soft float, so that one program runs on every
# 32-bit ARM Linux (armel and armhf systems alike, from the Raspberry Pi
# Zero's ARMv6 up) and on arm64 kernels that run 32-bit programs. Tests
# run under qemu-user as the Pi Zero's core, the ARM1176 (the list's
# runner): an instruction newer than it fails them.
set(ZUNDATE_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
