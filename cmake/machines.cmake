# Reads cmake/machines.txt, the one list of machine kinds (its header
# says what each column holds). Included by the build, the cross
# toolchain files and the all-machines packaging.
cmake_policy(VERSION 3.25)  # its own: include() keeps it to this file

set(ZUNDATE_MACHINES_LIST "${CMAKE_CURRENT_LIST_DIR}/machines.txt")

# zundate_machine_rows(VAR): VAR is the list's rows, each one string with
# its columns separated by "|".
function(zundate_machine_rows var)
  file(STRINGS "${ZUNDATE_MACHINES_LIST}" lines REGEX "^[^#]")
  set(rows "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +(.+)$")
      message(FATAL_ERROR "${ZUNDATE_MACHINES_LIST}: not a row of seven columns: ${line}")
    endif()
    list(APPEND rows "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}|${CMAKE_MATCH_5}|${CMAKE_MATCH_6}|${CMAKE_MATCH_7}")
  endforeach()
  set(${var} "${rows}" PARENT_SCOPE)
endfunction()

# zundate_machine_column(ROW NAME VAR): VAR is column NAME of ROW; for
# machines, also, elf and packages a CMake list ("-" an empty one).
function(zundate_machine_column row name var)
  string(REPLACE "|" ";" columns "${row}")
  set(names preset program machines also elf packages runner)
  list(FIND names ${name} index)
  list(GET columns ${index} value)
  if(name MATCHES "^(machines|also|elf|packages)$")
    if(value STREQUAL "-")
      set(value "")
    endif()
    string(REPLACE "," ";" value "${value}")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# zundate_machine_presets(VAR): the presets of every kind, in the list's
# order.
function(zundate_machine_presets var)
  zundate_machine_rows(rows)
  set(presets "")
  foreach(row IN LISTS rows)
    zundate_machine_column("${row}" preset preset)
    list(APPEND presets ${preset})
  endforeach()
  set(${var} "${presets}" PARENT_SCOPE)
endfunction()

# zundate_machine_of(PROCESSOR VAR): VAR is the row of the kind whose
# program a build for PROCESSOR (CMAKE_SYSTEM_PROCESSOR: the kernel's
# name on a native build, the toolchain file's on a cross one) makes:
# the kind that names PROCESSOR among its machines, or whose program is
# zundate-linux-PROCESSOR; "windows" names the Windows program. Stops
# the configure where the list has no such kind.
function(zundate_machine_of processor var)
  zundate_machine_rows(rows)
  foreach(row IN LISTS rows)
    zundate_machine_column("${row}" program program)
    zundate_machine_column("${row}" machines machines)
    if((processor STREQUAL "windows" AND program STREQUAL "zundate.exe") OR
       (NOT processor STREQUAL "windows" AND
        (program STREQUAL "zundate-linux-${processor}" OR processor IN_LIST machines)))
      set(${var} "${row}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR
    "No machine kind in ${ZUNDATE_MACHINES_LIST} for the processor "
    "'${processor}': add its row there (HACKING.md: a new machine kind).")
endfunction()
