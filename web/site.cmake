# SPDX-License-Identifier: MIT
# The static site in the build folder: the page, its style and scripts, the web app manifest
# with the program's icons, the program (perekaten.js and perekaten.wasm), and the service
# worker that keeps them all for a start with no network, written after the program is built.
set(site_sources index.html forms.css records.js manifest.webmanifest)
set(site_icons perekaten-32.png perekaten-192.png perekaten-512.png perekaten-maskable-512.png)
foreach(file IN LISTS site_sources)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
foreach(file IN LISTS site_icons)
  configure_file(${PROJECT_SOURCE_DIR}/assets/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
# The windows' face for a system that has none of its measures (forms.css), as Debian ships it,
# with its licence; fetched only where needed, so the service worker keeps it once it is.
foreach(face Regular Bold)
  find_file(liberation_${face} LiberationSans-${face}.ttf PATHS /usr/share/fonts/truetype/liberation2
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  configure_file(${liberation_${face}} ${PROJECT_BINARY_DIR}/LiberationSans-${face}.ttf COPYONLY)
endforeach()
find_file(liberation_licence copyright PATHS /usr/share/doc/fonts-liberation2 NO_CMAKE_FIND_ROOT_PATH REQUIRED NO_DEFAULT_PATH)
configure_file(${liberation_licence} ${PROJECT_BINARY_DIR}/LiberationSans-LICENSE.txt COPYONLY)
set(site_files ${site_sources} ${site_icons} perekaten.js perekaten.wasm)
list(TRANSFORM site_files PREPEND ${PROJECT_BINARY_DIR}/ OUTPUT_VARIABLE site_paths)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${PROJECT_BINARY_DIR} -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/sw.js.in
          "-DFILES=${site_files}" -P ${CMAKE_CURRENT_LIST_DIR}/stamp.cmake
  DEPENDS perekaten ${site_paths} ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/stamp.cmake
  VERBATIM)
add_custom_target(site ALL DEPENDS ${PROJECT_BINARY_DIR}/sw.js)
