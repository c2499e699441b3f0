# SPDX-License-Identifier: MIT
# The Qt backend: Qt's widgets, and the pictures in Qt's resource system.
target_link_libraries(forms PRIVATE Qt6::Widgets assets)
add_library(assets STATIC)
list(TRANSFORM PEREKATEN_PICTURES PREPEND assets/ OUTPUT_VARIABLE pictures)
qt_add_resources(assets artwork PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${pictures})
