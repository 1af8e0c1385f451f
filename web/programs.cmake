# What the browser build and web_rows, projects of their own, take from the
# main build's top CMakeLists.txt: the programs of its one
# set(SUITE_PROGRAMS ...) line, and the version of its project() line.
# It can be included before project(), which may take SUITE_VERSION.
get_filename_component(suite_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
file(STRINGS ${suite_root}/CMakeLists.txt programs_line REGEX "^set\\(SUITE_PROGRAMS ")
string(REGEX REPLACE "^set\\(SUITE_PROGRAMS (.*)\\)$" "\\1" SUITE_PROGRAMS "${programs_line}")
separate_arguments(SUITE_PROGRAMS)
file(STRINGS ${suite_root}/CMakeLists.txt project_line REGEX "^project\\(satkit VERSION ")
string(REGEX REPLACE "^project\\(satkit VERSION ([0-9.]+).*" "\\1" SUITE_VERSION "${project_line}")
if(NOT SUITE_PROGRAMS OR NOT SUITE_VERSION)
  message(FATAL_ERROR "no set(SUITE_PROGRAMS ...) or project(satkit VERSION ...) line in ${suite_root}/CMakeLists.txt")
endif()
