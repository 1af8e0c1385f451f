# The suite's version and its programs, written once, and where its source is.
# The main build and the browser build (a project of its own, in web/) include
# this before their project(), which takes SUITE_VERSION; the build, the
# install, the manual pages, the package, the tests and the scripts (through
# the build's programs.list) all take the programs from here.
set(SUITE_VERSION 1.0.0)
set(SUITE_PROGRAMS evtcast solocast timekit stampcnv feedz driftfix)
get_filename_component(suite_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
