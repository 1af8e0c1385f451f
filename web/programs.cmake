# What the browser build and web_rows, projects of their own, share with the
# main build: the suite's version and programs (cmake/suite.cmake), and where
# the suite's source is. Included before project(), which takes SUITE_VERSION.
get_filename_component(suite_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${suite_root}/cmake/suite.cmake)
