# Installing the Windows edition into one folder and packing it as a zip.
#
#   cmake --install build-windows --prefix DIR      the programs, samples, guide, documents
#   (cd build-windows && cpack)                     build-windows/satkit-<version>-win64.zip
install(TARGETS ${SUITE_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/samples/EVTCAST.DAT ${CMAKE_SOURCE_DIR}/samples/PHASE.DAT
              ${CMAKE_SOURCE_DIR}/timekit/KITGUIDE.TXT ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
