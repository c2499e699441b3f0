# SPDX-License-Identifier: MIT
# The Win32 backend: only the DLLs every Windows has, the C++ runtime linked in (one .exe with
# no MinGW DLL beside it), and the pictures and the program's icon as resources of the program.
enable_language(RC)
# uuid before oleacc: MinGW's two both define IID_IAccessible, and the first one found is taken.
target_link_libraries(forms PRIVATE user32 gdi32 ole32 oleaut32 uuid oleacc normaliz)
# Stripped but in a debug build: the symbols would make it ten times larger.
add_link_options(-static $<$<NOT:$<CONFIG:Debug>>:-s>)

# Each picture as RCDATA named by its file name (TPicture::LoadFromResource), the icon, and
# the manifest.
# Each is language-neutral; the LANGUAGE line also keeps windres from joining a file's name
# and the next picture's name into one string.
set(resources "")
set(resourceFiles ${PROJECT_SOURCE_DIR}/assets/perekaten.ico)
foreach(picture IN LISTS PEREKATEN_PICTURES)
  string(APPEND resources "LANGUAGE 0, 0\n\"${picture}\" RCDATA \"${PROJECT_SOURCE_DIR}/assets/${picture}\"\n")
  list(APPEND resourceFiles ${PROJECT_SOURCE_DIR}/assets/${picture})
endforeach()
string(APPEND resources "LANGUAGE 0, 0\n1 ICON \"${PROJECT_SOURCE_DIR}/assets/perekaten.ico\"\n")
# The manifest (24: RT_MANIFEST, 1: the one a program starts with).
string(APPEND resources "LANGUAGE 0, 0\n1 24 \"${PROJECT_SOURCE_DIR}/forms/win32/program.manifest\"\n")
list(APPEND resourceFiles ${PROJECT_SOURCE_DIR}/forms/win32/program.manifest)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pictures.rc CONTENT "${resources}")
add_library(pictures OBJECT ${PROJECT_BINARY_DIR}/pictures.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/pictures.rc PROPERTIES OBJECT_DEPENDS "${resourceFiles}")
# Every program made with the layer carries them.
target_link_libraries(forms INTERFACE $<TARGET_OBJECTS:pictures>)

# The test driver (forms/testing.h): the system's input messages posted to the controls. Only
# test programs link it.
add_library(forms_testing STATIC forms/testing.cpp forms/win32/testing.cpp forms/win32/snapshot.cpp)
target_link_libraries(forms_testing PUBLIC forms)

add_subdirectory(${PROJECT_SOURCE_DIR}/forms/win32/tests ${PROJECT_BINARY_DIR}/win32-tests)
