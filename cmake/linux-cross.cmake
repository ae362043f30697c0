# What every cross build of the Linux program shares: included by the
# toolchain file of a machine kind, which sets ZUNDATE_TRIPLE (Debian's
# name for the toolchain, such as aarch64-linux-gnu) and
# CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${ZUNDATE_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZUNDATE_TRIPLE}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZUNDATE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run natively where this machine's kernel runs the
# kind's programs too (the list's "also": x86-64 runs i386) and its
# loader for them starts; elsewhere under the kind's runner, qemu-user,
# with -L for the target's loader and libraries.
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
zundate_machine_of(${CMAKE_SYSTEM_PROCESSOR} zundate_machine)
zundate_machine_column("${zundate_machine}" also zundate_also)
zundate_machine_column("${zundate_machine}" runner zundate_runner)
set(zundate_native OFF)
if(CMAKE_HOST_SYSTEM_PROCESSOR IN_LIST zundate_also)
  file(GLOB zundate_loader /usr/${ZUNDATE_TRIPLE}/lib/ld-linux*.so*)
  if(zundate_loader)
    list(GET zundate_loader 0 zundate_loader)
    execute_process(COMMAND ${zundate_loader} --help
                    RESULT_VARIABLE zundate_status OUTPUT_QUIET ERROR_QUIET)
    if(zundate_status EQUAL 0)
      set(zundate_native ON)
    endif()
  endif()
endif()
if(NOT zundate_native)
  separate_arguments(zundate_runner UNIX_COMMAND "${zundate_runner}")
  list(POP_FRONT zundate_runner zundate_qemu)
  find_program(ZUNDATE_QEMU NAMES ${zundate_qemu} ${zundate_qemu}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUNDATE_QEMU} ${zundate_runner} -L /usr/${ZUNDATE_TRIPLE})
endif()
