# SPDX-License-Identifier: MIT
# Writes the service worker (sw.js) with the site's files and a stamp of their contents:
#   cmake -DSITE=<build folder> -DTEMPLATE=<sw.js.in> -DFILES="a;b;..." -P stamp.cmake
set(hashes "")
set(quoted "\"./\"")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes ${hash})
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 stamp "${hashes}")
string(SUBSTRING ${stamp} 0 16 SITE_STAMP)
set(SITE_FILES ${quoted})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
