# The suite's programs as the main build names them, in its one
# set(SUITE_PROGRAMS ...) line: the browser build and web_rows, which are
# projects of their own, take them from there.
get_filename_component(suite_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
file(STRINGS ${suite_root}/CMakeLists.txt programs_line REGEX "^set\\(SUITE_PROGRAMS ")
string(REGEX REPLACE "^set\\(SUITE_PROGRAMS (.*)\\)$" "\\1" SUITE_PROGRAMS "${programs_line}")
separate_arguments(SUITE_PROGRAMS)
if(NOT SUITE_PROGRAMS)
  message(FATAL_ERROR "no set(SUITE_PROGRAMS ...) line in ${suite_root}/CMakeLists.txt")
endif()
