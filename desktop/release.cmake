# SPDX-License-Identifier: MIT
# The Linux release: what `cmake --install` puts where, and the Debian package (cpack -G DEB).

# Installed with a menu entry whose launcher runs the game in the player's data folder. The
# menu entry, its AppStream data and the icons go by the program's id, which the windows
# give the desktop too (TApplication::Initialize).
include(GNUInstallDirs)
set(PEREKATEN_ID org.perekaten.perekaten)
install(TARGETS perekaten)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/desktop/perekaten-launch TYPE BIN)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/perekaten.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${PEREKATEN_ID}.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${PEREKATEN_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS PEREKATEN_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/perekaten-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PEREKATEN_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/perekaten.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PEREKATEN_ID}.svg)
# The manual pages and the changelog compressed as Debian wants them: best, without a name or
# time inside, so the same sources give the same bytes. The package is its own upstream
# (native), so its changelog is changelog.gz.
set(compressed)
foreach(file perekaten.6 perekaten-launch.6 changelog)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/desktop/${file} > ${file}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/desktop/${file} VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/perekaten.6.gz ${PROJECT_BINARY_DIR}/perekaten-launch.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: the Qt libraries come from dpkg-shlibdeps; they hold the X11 platform and
# JPEG plugins too, and qt6-wayland adds the Wayland one. The fonts the windows were laid out
# for are named here. Debian keeps games in /usr/games (desktop/deb-tree.cmake moves them).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME perekaten)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle with two intersecting rings of coloured balls")
set(CPACK_PACKAGE_DESCRIPTION "Two intersecting rings hold 38 balls in four colours. The two places where
the rings cross belong to both, so turning one ring moves balls into the
other. A new game deals the balls at random and starts the clock; turn the
rings step by step until every colour is together again. The ten best times
are kept with the players' names.

The game's interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/desktop/deb-tree.cmake)
set(CPACK_STRIP_FILES ON)
# for deb-tree.cmake
set(CPACK_PEREKATEN_STRIP ${CMAKE_STRIP})
if(PEREKATEN_DEBIAN_FLAGS)
  set(CPACK_PEREKATEN_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/desktop/lintian-overrides)
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Перекатень developers <perekaten@users.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

