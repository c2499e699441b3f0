# SPDX-License-Identifier: MIT
# The web backend: the page's elements through Emscripten, one asyncified stack for the
# message loop's nested waits, and the pictures in the program's memory under /assets.
set(web ${PROJECT_SOURCE_DIR}/forms/web)
# Debian's Emscripten finds its JavaScript helpers (the minifier's acorn) only through NODE_PATH.
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
target_compile_options(forms PUBLIC -fexceptions)
# Every program made with the layer: exceptions caught, nested waits set aside by asyncify
# with room for the game's deepest nesting, the page's side of the layer before the program.
add_link_options(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576 -sTOTAL_STACK=4194304
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web "SHELL:--pre-js ${web}/page.js" "SHELL:--pre-js ${web}/storage.js")
foreach(picture IN LISTS PEREKATEN_PICTURES)
  string(REPLACE "@" "@@" name ${picture}) # a name's own @ doubled: a single one parts source and target
  add_link_options("SHELL:--embed-file ${PROJECT_SOURCE_DIR}/assets/${name}@/assets/${name}")
endforeach()
set_property(TARGET forms APPEND PROPERTY INTERFACE_LINK_DEPENDS ${web}/page.js ${web}/storage.js)

# The test driver (forms/testing.h): the page's own events on the controls. Only test programs
# link it.
add_library(forms_testing STATIC forms/testing.cpp forms/web/testing.cpp forms/web/snapshot.cpp)
target_link_libraries(forms_testing PUBLIC forms)

add_subdirectory(${PROJECT_SOURCE_DIR}/forms/web/tests ${PROJECT_BINARY_DIR}/web-tests)
