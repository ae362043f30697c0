# Run before the program is linked (PRE_LINK): fails the build at once,
# saying why, when code linked into the program asks for the C++ run-time
# library, instead of the link failing with "undefined reference to
# operator new" while the unit tests, which link it, still build.
#
#   cmake -DNM=PATH_TO_NM -P no-cxx-runtime.cmake OBJECT_OR_LIBRARY...

cmake_minimum_required(VERSION 3.25)

set(files "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(found_script)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} MATCHES "no-cxx-runtime\\.cmake$")
    set(found_script ON)
  endif()
endforeach()

# The same listing twice, mangled and demangled: line for line the same.
foreach(form mangled demangled)
  set(option "")
  if(form STREQUAL demangled)
    set(option -C)
  endif()
  execute_process(COMMAND ${NM} -u ${option} ${files}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${files}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" ${form} "${listing}")
endforeach()

# operator new and delete, the exception machinery, and the library's own
# std:: functions and classes (the header-only ones leave no symbol); an
# i686 Windows name has one underscore more.
set(runtime "^ *U _?(_Z(nw|na|dl|da|St|NSt|NKSt|TISt|TVSt|TVN10__cxxabiv)|__cxa_|__gxx_personality)")
set(uses "")
set(object "")
list(LENGTH mangled count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET mangled ${i} line)
  if(line MATCHES "^(.*):$")
    get_filename_component(object "${CMAKE_MATCH_1}" NAME)
  elseif(line MATCHES "${runtime}")
    list(GET demangled ${i} symbol)
    string(STRIP "${symbol}" symbol)
    string(REGEX REPLACE "^U " "" symbol "${symbol}")
    list(APPEND uses "${object}: ${symbol}")
  endif()
endforeach()
if(uses)
  list(REMOVE_DUPLICATES uses)
  list(JOIN uses "\n  " uses)
  message(FATAL_ERROR
    "Code linked into zundate uses the C++ run-time library, which the "
    "program is linked without (HACKING.md: no new, std::string, "
    "containers, iostreams or exceptions). It asks for:\n  ${uses}")
endif()
