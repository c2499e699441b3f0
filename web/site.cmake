# SPDX-License-Identifier: MIT
# The static site in the build folder: the page, its style and icon, and the program
# (perekaten.js and perekaten.wasm) beside them.
foreach(file index.html forms.css records.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/assets/perekaten-32.png ${PROJECT_BINARY_DIR}/perekaten-32.png COPYONLY)
