# SPDX-License-Identifier: MIT
# The Qt backend: Qt's widgets, and the pictures in Qt's resource system.
target_link_libraries(forms PRIVATE Qt6::Widgets assets)
add_library(assets STATIC)
list(TRANSFORM PEREKATEN_PICTURES PREPEND assets/ OUTPUT_VARIABLE pictures)
qt_add_resources(assets artwork PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${pictures})

# The test driver (forms/testing.h): Qt Test's simulated input. Only test programs link it.
add_library(forms_testing STATIC forms/qt/testing.cpp forms/qt/snapshot.cpp)
target_link_libraries(forms_testing PUBLIC forms PRIVATE Qt6::Widgets Qt6::Test)
