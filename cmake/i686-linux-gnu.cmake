# Cross build of the Linux program for i386 with Debian's i686 toolchain.
# Tests run natively where the kernel runs 32-bit x86 programs (its own
# loader for i386 starts), under qemu-user where it does not.
set(ZUNDATE_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

execute_process(COMMAND /usr/i686-linux-gnu/lib/ld-linux.so.2 --help
                RESULT_VARIABLE native OUTPUT_QUIET ERROR_QUIET)
if(NOT native EQUAL 0)
  find_program(ZUNDATE_QEMU NAMES qemu-i386 qemu-i386-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUNDATE_QEMU} -L /usr/i686-linux-gnu)
endif()
