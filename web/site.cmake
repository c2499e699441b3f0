# SPDX-License-Identifier: MIT
# The static site in the build folder: the page, its style, and the program (perekaten.js and
# perekaten.wasm) beside them.
foreach(file index.html forms.css)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
