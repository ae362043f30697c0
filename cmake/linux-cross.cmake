# What every cross build of the Linux program shares: included by the
# toolchain file of a machine kind, which sets ZUNDATE_TRIPLE (Debian's
# name for the toolchain, such as aarch64-linux-gnu) and
# CMAKE_SYSTEM_PROCESSOR first, and the emulator its tests run under after.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${ZUNDATE_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZUNDATE_TRIPLE}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZUNDATE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
