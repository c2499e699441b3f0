# SPDX-License-Identifier: MIT
# The Windows release: a zip (cpack) of one folder with the program, the licence and a read-me
# in Russian and in English, for players who want no installing: the game runs where it is
# unpacked. Beside it an installer (perekaten.wxs) that puts the same in the player's own
# programs folder, with no administrator's rights.

# The texts in the form Notepad shows right on older Windows too: UTF-8 with a byte-order mark
# and CRLF line ends (the sources stay plain UTF-8 with LF). Their names are ASCII, which every
# unzipper reads alike; older Windows read a zip's names in the DOS code page. @PROJECT_VERSION@
# in them is the version.
function(windows_text source name)
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byteOrderMark)
  file(WRITE ${PROJECT_BINARY_DIR}/release/${name} "${byteOrderMark}${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
windows_text(${PROJECT_SOURCE_DIR}/desktop/windows/readme-ru.txt readme-ru.txt)
windows_text(${PROJECT_SOURCE_DIR}/desktop/windows/readme-en.txt readme-en.txt)

# The program's version, from the project's one number, in the file's properties.
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/version.rc.in ${PROJECT_BINARY_DIR}/version.rc @ONLY)
target_sources(perekaten PRIVATE ${PROJECT_BINARY_DIR}/version.rc)
# Its texts are UTF-8, which windres reads only when told.
set_source_files_properties(${PROJECT_BINARY_DIR}/version.rc PROPERTIES COMPILE_OPTIONS "--codepage=65001")

install(TARGETS perekaten RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/release/LICENSE.txt ${PROJECT_BINARY_DIR}/release/readme-ru.txt
              ${PROJECT_BINARY_DIR}/release/readme-en.txt DESTINATION .)

# perekaten-1.0-win64.zip, holding the folder perekaten-1.0-win64.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME perekaten)
include(CPack)

# perekaten-1.0-win64.msi, made with every build, so the package target has it too. Every
# version shares the upgrade code, and a later one replaces an earlier; the product code is
# the same for the same version, so a second install of one version is refused instead of
# listed twice. wixl comes in its own package, msibuild and msiinfo with msitools.
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)
set(PEREKATEN_UPGRADE_CODE 4C057891-4737-48CF-B2E9-F88D55B09B3B)
# Builds <output> for version <version> from the shipped program.
function(windows_installer output version)
  string(UUID productCode NAMESPACE ${PEREKATEN_UPGRADE_CODE} NAME ${version} TYPE SHA1 UPPER)
  add_custom_command(OUTPUT ${output}
    COMMAND ${PROJECT_SOURCE_DIR}/desktop/windows/msi.sh ${output} ${PROJECT_SOURCE_DIR}/desktop/windows/perekaten.wxs
            ${version} ${productCode} ${PEREKATEN_UPGRADE_CODE} $<TARGET_FILE:perekaten> ${PROJECT_BINARY_DIR}/release
            ${PROJECT_SOURCE_DIR}/assets/perekaten.ico
    DEPENDS perekaten ${PROJECT_SOURCE_DIR}/desktop/windows/msi.sh ${PROJECT_SOURCE_DIR}/desktop/windows/perekaten.wxs
            ${PROJECT_BINARY_DIR}/release/LICENSE.txt ${PROJECT_BINARY_DIR}/release/readme-ru.txt
            ${PROJECT_BINARY_DIR}/release/readme-en.txt ${PROJECT_SOURCE_DIR}/assets/perekaten.ico
    COMMENT "Building the installer ${output}"
    VERBATIM)
endfunction()
windows_installer(${PROJECT_BINARY_DIR}/perekaten-${PROJECT_VERSION}-win64.msi ${PROJECT_VERSION})
add_custom_target(installer ALL DEPENDS ${PROJECT_BINARY_DIR}/perekaten-${PROJECT_VERSION}-win64.msi)
