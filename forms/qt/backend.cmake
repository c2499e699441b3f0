# SPDX-License-Identifier: MIT
# The Qt backend: Qt's widgets, and the pictures in Qt's resource system.
target_link_libraries(forms PRIVATE Qt6::Widgets assets)
add_library(assets STATIC)
list(TRANSFORM PEREKATEN_PICTURES PREPEND assets/ OUTPUT_VARIABLE pictures)
qt_add_resources(assets artwork PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${pictures})
# The program's icon in every size, for the windows' icons (TForm::SetIcon).
list(TRANSFORM PEREKATEN_ICON_SIZES REPLACE "(.+)" "assets/perekaten-\\1.png" OUTPUT_VARIABLE icons)
qt_add_resources(assets icon PREFIX "/icon" BASE ${PROJECT_SOURCE_DIR}/assets FILES ${icons})

# The test driver (forms/testing.h): Qt Test's simulated input. Only test programs link it.
add_library(forms_testing STATIC forms/testing.cpp forms/qt/testing.cpp forms/qt/snapshot.cpp)
target_link_libraries(forms_testing PUBLIC forms PRIVATE Qt6::Widgets Qt6::Test)
