# Writes the service worker (sw.js) of a web build folder from its template:
# the page's files with their SHA-256, and a build name made of them all, so
# the worker's text changes exactly when a file does.
#   cmake -DDIR=<web build folder> -DTEMPLATE=<web/sw.js> -P cmake/web_offline.cmake
set(files stackgame.html stackgame.js stackgame.wasm stackgame.data stackgame-rest.js stackgame-rest.data
          manifest.webmanifest icons/icon-192.png icons/icon-512.png)
set(list "")
set(all "")
foreach(f ${files})
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "web_offline: no ${DIR}/${f} to keep offline")
  endif()
  file(SHA256 ${DIR}/${f} hash)
  string(APPEND list "\n  { url: '${f}', hash: '${hash}' },")
  string(APPEND all "${f}:${hash};")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 build)
file(READ ${TEMPLATE} text)
string(REPLACE "/* FILES */ []" "[${list}\n]" text "${text}")
string(REPLACE "/* BUILD */" "${build}" text "${text}")
file(WRITE ${DIR}/sw.js.tmp "${text}")
file(RENAME ${DIR}/sw.js.tmp ${DIR}/sw.js)
