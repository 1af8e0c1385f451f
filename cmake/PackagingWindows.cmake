# The Windows edition in one folder, packed as a zip.
#
#   cmake --install build-windows --prefix DIR   the programs, samples, guide, documents in DIR
#   (cd build-windows && cpack)                  build-windows/satkit-<version>-win64.zip,
#                                                and with NSIS's makensis the installer
#                                                build-windows/satkit-<version>-win64.exe
#
# The programs find the samples and the guide beside themselves, so the zip's
# folder is all there is to the installation. The installer's Start menu
# entries start them through satkit-start, in the user's own folder.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)  # also the zip's folder
set(CPACK_PACKAGE_VENDOR "The satkit authors")
add_executable(satkit-start ${CMAKE_SOURCE_DIR}/console/windows/start_menu.cpp)
target_link_libraries(satkit-start PRIVATE console_windows)
list(JOIN SUITE_PROGRAMS " " program_names)
target_compile_definitions(satkit-start PRIVATE SUITE_PROGRAMS="${program_names}")
suite_release_executable(satkit-start)

# Each .exe carries the suite's icon, a manifest (UTF-8, long paths) and its
# version for Explorer.
enable_language(RC)
set(SUITE_ICON ${CMAKE_CURRENT_LIST_DIR}/windows/satkit.ico)
set(SUITE_FILE_VERSION ${PROJECT_VERSION}.0)
string(REPLACE "." "," SUITE_FILE_VERSION_COMMAS ${SUITE_FILE_VERSION})
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE SUITE_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
foreach(name ${SUITE_PROGRAMS} lptpdf satkit-start)
  set(description "${PROJECT_NAME} ${name}")
  set(manifest ${CMAKE_BINARY_DIR}/windows/${name}.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/satkit.manifest.in ${manifest} @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/program.rc.in
                 ${CMAKE_BINARY_DIR}/windows/${name}.rc @ONLY)
  target_sources(${name} PRIVATE ${CMAKE_BINARY_DIR}/windows/${name}.rc)
endforeach()
install(TARGETS ${SUITE_PROGRAMS} lptpdf satkit-start RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/samples/EVTCAST.DAT ${CMAKE_SOURCE_DIR}/samples/PHASE.DAT
        DESTINATION .)

# The guide, the licence and a README for Windows users, with Windows line ends.
set(windows_docs ${CMAKE_BINARY_DIR}/windows)
configure_file(${CMAKE_SOURCE_DIR}/timekit/KITGUIDE.TXT ${windows_docs}/KITGUIDE.TXT @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.TXT.in ${windows_docs}/README.TXT @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${windows_docs}/LICENSE.TXT NEWLINE_STYLE CRLF)
install(FILES ${windows_docs}/KITGUIDE.TXT ${windows_docs}/README.TXT ${windows_docs}/LICENSE.TXT
        DESTINATION .)

# The manual pages as the Windows edition's text pages (groff on the build
# machine), one per program.
find_program(SUITE_GROFF groff REQUIRED)
foreach(page ${SUITE_PROGRAMS} lptpdf)
  set(text ${windows_docs}/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${SUITE_GROFF} -DPAGE=${CMAKE_SOURCE_DIR}/man/${page}.1
            -DNAME=${page} -DVERSION=${PROJECT_VERSION} -DTEXT=${text}
            -P ${CMAKE_CURRENT_LIST_DIR}/windows/text_page.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1 ${CMAKE_CURRENT_LIST_DIR}/windows/text_page.cmake
    VERBATIM)
  list(APPEND text_pages ${text})
endforeach()
add_custom_target(manual_pages_text ALL DEPENDS ${text_pages})
install(FILES ${text_pages} DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The installer (64-bit, as the programs are; with an uninstaller) puts the
# same folder under Program Files, where a plain user can change nothing: its
# Start menu entries, one for each program (and on the desktop if asked),
# start the program through satkit-start in the user's own folder. It may put
# the programs on the PATH, for all users or the one installing.
find_program(SUITE_MAKENSIS makensis)
if(SUITE_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
  set(CPACK_NSIS_DISPLAY_NAME "${PROJECT_NAME} ${PROJECT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "${PROJECT_NAME} ${PROJECT_VERSION}")
  set(CPACK_RESOURCE_FILE_LICENSE ${windows_docs}/LICENSE.TXT)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
  set(CPACK_NSIS_DEFINES "Target amd64-unicode\n  !define MUI_STARTMENUPAGE_DEFAULTFOLDER ${PROJECT_NAME}")
  set(CPACK_NSIS_MUI_ICON ${SUITE_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${SUITE_ICON})
  set(CPACK_NSIS_INSTALLED_ICON_NAME satkit-start.exe)
  set(CPACK_NSIS_MODIFY_PATH ON)
  foreach(program ${SUITE_PROGRAMS})
    foreach(place "$SMPROGRAMS\\\\$STARTMENU_FOLDER" "$DESKTOP")
      set(link "${place}\\\\${program}.lnk")
      set(create "CreateShortCut '${link}' '$INSTDIR\\\\satkit-start.exe' '${program}' \
        '$INSTDIR\\\\${program}.exe' 0 SW_SHOWNORMAL '' '${PROJECT_NAME} ${program}'")
      if(place STREQUAL "$DESKTOP")
        set(create "StrCmp '$INSTALL_DESKTOP' '1' 0 +2\n  ${create}")
      endif()
      string(APPEND CPACK_NSIS_CREATE_ICONS_EXTRA "  ${create}\n")
    endforeach()
    string(APPEND CPACK_NSIS_DELETE_ICONS_EXTRA "  Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\${program}.lnk'\n"
           "  Delete '$DESKTOP\\\\${program}.lnk'\n")
  endforeach()
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
