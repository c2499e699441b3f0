# SPDX-License-Identifier: MIT
# Run by CPack before it packs: Debian keeps games and their launchers in /usr/games, not in
# /usr/bin, where a plain install puts them. The launcher finds the game beside itself.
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
