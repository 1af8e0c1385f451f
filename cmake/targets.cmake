# How the suite's targets are made, the same in every build that includes it
# (the main build, the Windows build, the browser build): every library by
# suite_library, every program by suite_program, every unit test program by
# add_unit_tests. Include it after project(); cmake/suite.cmake gives
# suite_root.

# suite_library(<target> [FOLDER <dir>] SOURCES <file>... [HEADERS [<file>...]]
#               [LINKS <target>...] [PRIVATE_LINKS <target>...])
#
# A static library of the sources in FOLDER (the calling folder by default).
# Its headers are found only through it: each one is staged alone under the
# build's include/<target>/, at the path it is included by
# ("console/core/answer.h"), and no folder of the source tree is on any
# include path. So a unit sees only the headers of its own library and of the
# libraries it links: a calculation cannot see the session, a program cannot
# see its host's insides, the printer stream cannot see the printer.
# HEADERS defaults to every header of the folder that is not a test's; a
# folder that holds two libraries names each one's headers.
function(suite_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;HEADERS;LINKS;PRIVATE_LINKS")
  if(NOT arg_FOLDER)
    set(arg_FOLDER .)
  endif()
  get_filename_component(folder ${arg_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT DEFINED arg_HEADERS AND NOT "HEADERS" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    file(GLOB arg_HEADERS RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.h)
    list(FILTER arg_HEADERS EXCLUDE REGEX "_test")
  endif()
  file(RELATIVE_PATH prefix ${suite_root} ${folder})
  set(stage ${CMAKE_BINARY_DIR}/include/${target})
  # A header removed from the library must not stay reachable.
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage}/${prefix})
  foreach(header ${arg_HEADERS})
    file(CREATE_LINK ${folder}/${header} ${stage}/${prefix}/${header} SYMBOLIC)
  endforeach()
  list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
  add_library(${target} STATIC ${arg_SOURCES})
  target_include_directories(${target} PUBLIC ${stage})
  target_link_libraries(${target} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
endfunction()

# suite_program(<name> SOURCES <file>... [LINKS <target>...])
#
# A program of the suite: its body, the sources of the calling folder, is the
# library <name>_program (over the session and LINKS), which defines the
# console::Program `<name>::program`. Where the build has a host with a main
# of its own (console_main: the Unix or the Windows host), the executable
# <name> is that main running the program; the page links every program's
# library into its one module instead, and the tests run a body in process.
function(suite_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  suite_library(${name}_program SOURCES ${arg_SOURCES} HEADERS LINKS console_session ${arg_LINKS})
  if(NOT TARGET console_main)
    return()
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE console_main ${name}_program)
  target_compile_definitions(${name} PRIVATE SUITE_PROGRAM=${name})
  suite_release_executable(${name})
endfunction()

# An installed program, hardened and linked as a distribution builds it (the
# options are the main build's; the page has neither).
function(suite_release_executable program)
  if(COMMAND harden)
    harden(${program})
    link_cxx_runtime_in(${program})
  endif()
endfunction()

# add_unit_tests(<folder> TESTS <name>... [UNIX_TESTS <name>...] LINKS <target>...)
#
# Each test named beside its units in <folder> (a path below the calling
# folder) becomes its own test program, so one unit's tests build and run
# without waiting for the others. UNIX_TESTS need what only a Unix host has
# (child processes, pseudo-terminals, POSIX file calls): the Windows build
# leaves them out, as it does the tests of a program folder (*_e2e_test),
# which run the built program. A build without tests makes none.
function(add_unit_tests folder)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TESTS;UNIX_TESTS;LINKS")
  if(NOT WIN32)
    list(APPEND arg_TESTS ${arg_UNIX_TESTS})
  endif()
  get_filename_component(folder_path ${folder} ABSOLUTE)
  get_filename_component(folder_name ${folder_path} NAME)
  list(JOIN SUITE_PROGRAMS " " program_names)
  foreach(name ${arg_TESTS})
    if(WIN32 AND name MATCHES "_e2e_test$")
      continue()
    endif()
    add_executable(${name} ${folder}/${name}.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${arg_LINKS} GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE SUITE_PROGRAMS="${program_names}")
    if(folder_name IN_LIST SUITE_PROGRAMS)
      add_dependencies(${name} ${folder_name})
    endif()
    if(WIN32)
      add_test(NAME ${name} COMMAND ${name})  # one wine start for each test program
      continue()
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "SUITE_BIN=${CMAKE_BINARY_DIR}/bin;SUITE_SOURCE=${suite_root}")
  endforeach()
endfunction()
