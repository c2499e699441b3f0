# SPDX-License-Identifier: MIT
# The Windows release: a zip (cpack) of one folder with the program, the licence and a read-me
# in Russian and in English. The game needs no installing: it runs where it is unpacked.

# The texts in the form Notepad shows right on older Windows too: UTF-8 with a byte-order mark
# and CRLF line ends (the sources stay plain UTF-8 with LF). Their names are ASCII, which every
# unzipper reads alike; older Windows read a zip's names in the DOS code page.
function(windows_text source name)
  file(READ ${source} text)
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
