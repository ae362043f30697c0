# Makes the archive that holds every machine kind's program in one tools/:
#
#   cmake -P cmake/package-all-machines.cmake
#
# from the builds of the five presets (build/default, build/linux-aarch64,
# build/linux-arm, build/linux-i386 and build/windows), which must be
# there. It writes build/zundate-VERSION-all-machines.tar.gz, whose top
# directory holds PRE-BUILD.txt and tools/: zundate, the launcher that
# runs the program of the machine it is on, zundate-linux-x86_64,
# zundate-linux-aarch64, zundate-linux-arm, zundate-linux-i386,
# zundate.exe and the manual page.
cmake_minimum_required(VERSION 3.25)

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${source}/CMakeLists.txt" top_list)
if(NOT top_list MATCHES "project\\(zundate VERSION ([0-9.]+)")
  message(FATAL_ERROR "no version in ${source}/CMakeLists.txt")
endif()
set(name zundate-${CMAKE_MATCH_1}-all-machines)
set(work "${source}/build/all-machines")
set(tools "${work}/${name}/tools")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${tools}")

foreach(program IN ITEMS default/zundate:zundate-linux-x86_64
                         linux-aarch64/zundate:zundate-linux-aarch64
                         linux-arm/zundate:zundate-linux-arm
                         linux-i386/zundate:zundate-linux-i386
                         windows/zundate.exe:zundate.exe)
  string(REPLACE ":" ";" program "${program}")
  list(GET program 0 built)
  list(GET program 1 kept)
  if(NOT EXISTS "${source}/build/${built}")
    message(FATAL_ERROR "no build/${built}: build that preset first")
  endif()
  file(COPY_FILE "${source}/build/${built}" "${tools}/${kept}")
endforeach()
file(COPY "${source}/packaging/all-machines-zundate" DESTINATION "${work}")
file(RENAME "${work}/all-machines-zundate" "${tools}/zundate")
file(COPY "${source}/doc/zundate.1" DESTINATION "${tools}")
file(COPY "${source}/packaging/PRE-BUILD.txt" DESTINATION "${work}/${name}")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf "${source}/build/${name}.tar.gz" "${name}"
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot pack ${name}")
endif()
message(STATUS "build/${name}.tar.gz")
