# The suite's version and its programs, written once. The main build and the
# browser build and web_rows (projects of their own, in web/) include this
# before their project(), which takes SUITE_VERSION; the build, the install,
# the manual pages, the package, the tests and the scripts (through the
# build's programs.list) all take the programs from here.
set(SUITE_VERSION 1.0.0)
set(SUITE_PROGRAMS evtcast solocast timekit stampcnv feedz driftfix)
