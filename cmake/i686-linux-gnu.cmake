# Cross build of the Linux program for i386 with Debian's i686 toolchain.
# Tests run natively where the kernel runs 32-bit x86 programs, under
# qemu-user where it does not.
set(ZUNDATE_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
