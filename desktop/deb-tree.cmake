# SPDX-License-Identifier: MIT
# Run by CPack on the package's files before it packs them. Debian keeps games and their
# launchers in /usr/games, not in /usr/bin, where a plain install puts them; the launcher finds
# the game beside itself. CPack has stripped the game of its symbols; the sections Debian's own
# tools strip too (.comment, .note) go as well. A package built with Debian's flags takes
# lintian's overrides, which hold for that build alone.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(EXISTS ${root}/bin)
  file(MAKE_DIRECTORY ${root}/games)
  file(GLOB programs ${root}/bin/*)
  foreach(program ${programs})
    get_filename_component(name ${program} NAME)
    file(RENAME ${program} ${root}/games/${name})
  endforeach()
  file(REMOVE_RECURSE ${root}/bin) # empty now
endif()
execute_process(COMMAND ${CPACK_PEREKATEN_STRIP} --remove-section=.comment --remove-section=.note ${root}/games/perekaten
                COMMAND_ERROR_IS_FATAL ANY)
if(CPACK_PEREKATEN_LINTIAN_OVERRIDES)
  file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_PEREKATEN_LINTIAN_OVERRIDES} ${root}/share/lintian/overrides/perekaten)
endif()
