# The Windows edition in one folder, packed as a zip.
#
#   cmake --install build-windows --prefix DIR   the programs, samples, guide, documents in DIR
#   (cd build-windows && cpack)                  build-windows/satkit-<version>-win64.zip,
#                                                and with NSIS's makensis the installer
#                                                build-windows/satkit-<version>-win64.exe
#
# The programs find the samples and the guide beside themselves, so the zip's
# folder is all there is to the installation.
install(TARGETS ${SUITE_PROGRAMS} lptpdf RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/samples/EVTCAST.DAT ${CMAKE_SOURCE_DIR}/samples/PHASE.DAT
              ${CMAKE_SOURCE_DIR}/timekit/KITGUIDE.TXT DESTINATION .)

# The licence and a README for Windows users, with Windows line ends.
set(windows_docs ${CMAKE_BINARY_DIR}/windows)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.TXT.in ${windows_docs}/README.TXT @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${windows_docs}/LICENSE.TXT NEWLINE_STYLE CRLF)
install(FILES ${windows_docs}/README.TXT ${windows_docs}/LICENSE.TXT DESTINATION .)

# The manual pages as plain text (groff on the build machine), one per program.
find_program(SUITE_GROFF groff REQUIRED)
set(SUITE_DATA_DIR "the folder of the programs")
foreach(page ${SUITE_PROGRAMS} lptpdf)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1 ${windows_docs}/${page}.1 @ONLY)
  set(text ${windows_docs}/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${SUITE_GROFF} -DPAGE=${windows_docs}/${page}.1
            -DTEXT=${text} -P ${CMAKE_CURRENT_LIST_DIR}/windows/text_page.cmake
    DEPENDS ${windows_docs}/${page}.1 ${CMAKE_CURRENT_LIST_DIR}/windows/text_page.cmake VERBATIM)
  list(APPEND text_pages ${text})
endforeach()
add_custom_target(manual_pages_text ALL DEPENDS ${text_pages})
install(FILES ${text_pages} DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The installer (64-bit, with an uninstaller) puts the same folder under
# Program Files.
find_program(SUITE_MAKENSIS makensis)
if(SUITE_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
  set(CPACK_NSIS_DISPLAY_NAME "${PROJECT_NAME} ${PROJECT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "${PROJECT_NAME} ${PROJECT_VERSION}")
  set(CPACK_RESOURCE_FILE_LICENSE ${windows_docs}/LICENSE.TXT)
endif()
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
