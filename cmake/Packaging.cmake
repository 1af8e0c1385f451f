# Installing the suite and packaging it as one Debian package.
#
#   cmake --install build --prefix PREFIX     the programs, their manual pages, the sample data
#   (cd build && cpack -G DEB)                 build/satkit_<version>_<arch>.deb

foreach(program evtcast solocast timekit stampcnv feedz driftfix)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The data files a first run copies into its working folder. timekit installs
# its own KITGUIDE.TXT beside them.
install(FILES ${CMAKE_SOURCE_DIR}/samples/EVTCAST.DAT ${CMAKE_SOURCE_DIR}/samples/PHASE.DAT
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(SATKIT_MAINTAINER "satkit maintainers <satkit@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${SATKIT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console tools for operators of a mode-switching amateur-radio satellite")
set(CPACK_PACKAGE_DESCRIPTION [=[
Six small programs for an 80 x 24 text terminal, for operators of a
satellite whose transponder modes switch at fixed mean-anomaly points of
its orbit: evtcast predicts the four mode events of one orbit from the
settings in EVTCAST.DAT, solocast predicts one event at a time with the
correction kept in PHASE.DAT, timekit does the operator's time arithmetic,
stampcnv converts satellite clock stamps, feedz computes feed-line
impedances and driftfix corrects the mean motion. lptpdf turns the printer
file of their print-outs into PDF pages.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# dpkg-shlibdeps (dpkg-dev) reads the libraries the programs link; it needs
# the file utility as well. Without them the package names what a Debian 12
# build of dynamically linked programs needs (static ones need nothing).
find_program(SATKIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SATKIT_FILE_UTILITY file)
# lptpdf draws with the DejaVu font, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(SATKIT_DPKG_SHLIBDEPS AND SATKIT_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libcairo2, libfontconfig1")
endif()

include(CPack)
