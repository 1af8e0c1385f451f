# Installing the suite and packaging it as one Debian package.
#
#   cmake --install build                     the programs, their manual pages, the data, the documents
#   (cd build && cpack)                       build/satkit_<version>-<release>_<arch>.deb
#
# The programs name the data folder of the prefix they were configured for, so
# a package is built from a build configured with -DCMAKE_INSTALL_PREFIX=/usr.

# Folders as a package has them, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${SUITE_PROGRAMS} lptpdf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The sample data files a first run copies into its working folder, and the
# guide timekit names.
install(FILES ${CMAKE_SOURCE_DIR}/samples/EVTCAST.DAT ${CMAKE_SOURCE_DIR}/samples/PHASE.DAT
              ${CMAKE_SOURCE_DIR}/timekit/KITGUIDE.TXT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

set(SUITE_MAINTAINER "satkit developers <satkit-devel@lists.satkit.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(SUITE_PACKAGE_RELEASE 1)
set(SUITE_PACKAGE_VERSION ${PROJECT_VERSION}-${SUITE_PACKAGE_RELEASE})

# The documents: the README, the licence in the Debian copyright format and
# the package's changelog, compressed as Debian keeps it.
set(debian_docs ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${debian_docs}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${debian_docs}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${debian_docs}/changelog.Debian.gz
  COMMAND ${SUITE_GZIP} -9 -n -k -f changelog.Debian
  DEPENDS ${debian_docs}/changelog.Debian
  WORKING_DIRECTORY ${debian_docs} VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${debian_docs}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${debian_docs}/copyright
              ${debian_docs}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${SUITE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SUITE_PACKAGE_RELEASE})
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
# The package's file name as Debian forms it, from the version of project(),
# written to package.name for the scripts that install or check the package.
# Without dpkg (not a Debian machine) CPack names it as it can.
find_program(SUITE_DPKG dpkg)
if(SUITE_DPKG)
  execute_process(COMMAND ${SUITE_DPKG} --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CPACK_DEBIAN_FILE_NAME
      ${PROJECT_NAME}_${SUITE_PACKAGE_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
  file(WRITE ${CMAKE_BINARY_DIR}/package.name "${CPACK_DEBIAN_FILE_NAME}\n")
else()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
endif()
set(CPACK_STRIP_FILES ON)

# dpkg-shlibdeps (dpkg-dev, which needs the file utility) names the libraries
# the programs link: the C library, and cairo, fontconfig and the C++ runtime
# for lptpdf.
find_program(SUITE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SUITE_FILE_UTILITY file)
# lptpdf draws with the DejaVu font, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(SUITE_DPKG_SHLIBDEPS AND SUITE_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libc6 (>= 2.34), libcairo2, libfontconfig1, libgcc-s1 (>= 3.0), libstdc++6 (>= 5.2)")
endif()

include(CPack)
