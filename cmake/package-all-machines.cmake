# Makes the archive that holds every machine kind's program in one tools/:
#
#   cmake -P cmake/package-all-machines.cmake
#
# from the builds of the presets of every machine kind (cmake/machines.txt:
# build/default, build/windows, ...), which must be there. Each build is
# installed into the one tools/, as it would be into a project, so that
# the archive holds what the installs hold: the script tools/zundate and
# the manual page, and each kind's program. It writes build/zundate-VERSION-all-machines.tar.gz, with
# the version the default build was configured with, and nothing beside
# tools/ in its top directory.
cmake_minimum_required(VERSION 3.25)

get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
zundate_machine_presets(builds)
foreach(build IN LISTS builds)
  if(NOT EXISTS "${source}/build/${build}/cmake_install.cmake")
    message(FATAL_ERROR "no build/${build}: build that preset first")
  endif()
endforeach()
include("${source}/build/default/CPackConfig.cmake")
set(name zundate-${CPACK_PACKAGE_VERSION}-all-machines)
set(work "${source}/build/all-machines")
file(REMOVE_RECURSE "${work}")

# The programs and the script only: the Windows archive's notes on its
# own layout stay out.
foreach(build IN LISTS builds)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${source}/build/${build}"
                          --prefix "${work}/${name}" --component Unspecified
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot install build/${build}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf "${source}/build/${name}.tar.gz" "${name}"
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot pack ${name}")
endif()
message(STATUS "build/${name}.tar.gz")
