# The browser build (Emscripten, the `web` preset). Its libraries come from
# scripts/web-deps' prefix; the engine's platform parts take their forms from
# engine/web/ and the program its entry point from src/web/.
set(STACKGAME_WEB_PREFIX "$ENV{STACKGAME_WEB_PREFIX}" CACHE PATH "Where scripts/web-deps installed the libraries")
if(NOT STACKGAME_WEB_PREFIX)
  set(STACKGAME_WEB_PREFIX "$ENV{HOME}/.cache/stackgame-web/prefix" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS ${STACKGAME_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no WebAssembly libraries in ${STACKGAME_WEB_PREFIX}: run scripts/web-deps (or scripts/web)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${STACKGAME_WEB_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${STACKGAME_WEB_PREFIX})
# Bullet's libraries are linked by name.
link_directories(${STACKGAME_WEB_PREFIX}/lib)
set(BULLET_ROOT ${STACKGAME_WEB_PREFIX})
set(STACKGAME_TESTS OFF CACHE BOOL "" FORCE)

# The game catches what the JSON reader throws. WebAssembly's own exceptions: the
# JavaScript ones wrap every call that may throw in a trampoline through JS (a bigger
# and slower wasm). fmt is taken from its headers so that its throws are of this kind
# too (the prefix's libfmt.a, shared with other builds, keeps the JavaScript ones).
set(STACKGAME_WEB_EXCEPTIONS -fwasm-exceptions)
add_compile_definitions(FMT_HEADER_ONLY=1)
add_compile_options(${STACKGAME_WEB_EXCEPTIONS})
add_link_options(${STACKGAME_WEB_EXCEPTIONS})

set(STACKGAME_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../web)

function(web_engine_sources var)
  set(list ${${var}})
  list(REMOVE_ITEM list ${CMAKE_SOURCE_DIR}/engine/Http.cpp)
  file(GLOB web CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/web/*.cpp)
  set(${var} ${list} ${web} PARENT_SCOPE)
endfunction()

function(web_link_engine target)
  # libc++ here has coroutines only under std::experimental.
  target_include_directories(${target} SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/engine/web/compat)
  target_link_libraries(${target} PRIVATE SQLite::SQLite3 SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
                                          SDL2_mixer::SDL2_mixer-static)
  target_link_libraries(${target} PUBLIC SDL2::SDL2-static ${STACKGAME_WEB_PREFIX}/lib/libpng16.a
                                         ${STACKGAME_WEB_PREFIX}/lib/libfreetype.a ${STACKGAME_WEB_PREFIX}/lib/libz.a)
  target_link_options(${target} PUBLIC -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1
                      -lidbfs.js -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864)
endfunction()

function(web_link_game target)
  target_link_libraries(${target} PUBLIC engine PRIVATE ${STACKGAME_WEB_PREFIX}/lib/libmd.a)
  target_include_directories(${target} SYSTEM PRIVATE ${STACKGAME_WEB_PREFIX}/include)
endfunction()

# stackgame.html/.js/.wasm/.data: the page, the program and the assets it reads.
function(web_add_page)
  file(GLOB web_main CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/*.cpp)
  add_executable(stackgame ${web_main})
  set_target_properties(stackgame PROPERTIES SUFFIX ".js")
  # The page itself is ours, beside the program (Debian's emcc cannot minify a generated one).
  configure_file(${STACKGAME_WEB_DIR}/stackgame.html ${CMAKE_BINARY_DIR}/stackgame.html COPYONLY)
  target_compile_options(stackgame PRIVATE ${STACKGAME_WARNINGS})
  target_compile_definitions(stackgame PRIVATE STACKGAME_VERSION="${PROJECT_VERSION}")
  target_link_libraries(stackgame PRIVATE game)
  set(font_dir ${STACKGAME_GENERATED_DIR}/Resources/Game/Font)

  # The generated content in two: what the hall needs comes with the program, the rest
  # (the match's, the shop's, the sounds) in stackgame-rest.data, fetched while the hall shows.
  set(pack ${CMAKE_BINARY_DIR}/pack)
  set(hall_list ${STACKGAME_WEB_DIR}/hall_files.txt)
  add_custom_command(
    OUTPUT ${pack}/split.stamp
    COMMAND ${CMAKE_COMMAND} -DGENERATED=${STACKGAME_GENERATED_DIR} -DLIST=${hall_list} -DOUT=${pack}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_split.cmake
    DEPENDS generated_content ${STACKGAME_CONTENT_MANIFEST} ${hall_list} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_split.cmake
    COMMENT "The hall's files and the rest"
    VERBATIM)
  add_custom_target(web_split DEPENDS ${pack}/split.stamp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/stackgame-rest.data ${CMAKE_BINARY_DIR}/stackgame-rest.js
    COMMAND ${Python3_EXECUTABLE} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${CMAKE_BINARY_DIR}/stackgame-rest.data
            --preload ${pack}/rest/Resources@/generated/Resources --js-output=${CMAKE_BINARY_DIR}/stackgame-rest.js
    DEPENDS ${pack}/split.stamp
    COMMENT "The second package (stackgame-rest.data)"
    VERBATIM)
  add_custom_target(web_rest ALL DEPENDS ${CMAKE_BINARY_DIR}/stackgame-rest.data)
  target_link_options(stackgame PRIVATE
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    # What SDL's browser code calls in the page (a file: the names hold '$').
    @${STACKGAME_WEB_DIR}/link.rsp
    "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','FS','UTF8ToString']"
    # SHELL: keeps each flag with its value (CMake folds repeated options).
    # The first package: the configuration and prefabs, and the generated files the hall shows.
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/Resources@/assets/Resources"
    "SHELL:--preload-file ${pack}/hall/Resources@/generated/Resources")
  set_property(TARGET stackgame APPEND PROPERTY LINK_DEPENDS ${STACKGAME_WEB_DIR}/link.rsp ${pack}/split.stamp)
  add_dependencies(stackgame generated_content web_split)
  if(TARGET font_subset)
    add_dependencies(stackgame font_subset)
  endif()
  # The packed assets change with the files under assets/ and the generated ones.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Resources/*)
  set_property(TARGET stackgame APPEND PROPERTY LINK_DEPENDS ${packed} ${STACKGAME_CONTENT_MANIFEST})

  # Installable and offline: the manifest, its icons (drawn by the generator) and
  # the service worker listing every file of the page by its hash.
  configure_file(${STACKGAME_WEB_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
  set(icons ${STACKGAME_GENERATED_DIR}/Resources/Game/Textures/AppIcon)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/sw.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icons}/icon-192.png ${icons}/icon-512.png ${CMAKE_BINARY_DIR}/icons/
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -DTEMPLATE=${STACKGAME_WEB_DIR}/sw.js
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_offline.cmake
    DEPENDS stackgame $<TARGET_FILE:stackgame> ${STACKGAME_CONTENT_MANIFEST} ${STACKGAME_WEB_DIR}/sw.js
            ${CMAKE_BINARY_DIR}/stackgame-rest.data ${CMAKE_BINARY_DIR}/stackgame-rest.js
            ${CMAKE_BINARY_DIR}/stackgame.html ${CMAKE_BINARY_DIR}/manifest.webmanifest
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_offline.cmake
    COMMENT "The page's service worker (file hashes)"
    VERBATIM)
  add_custom_target(web_offline ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)

  # The engine's HTTP against the page's server, for tests/web_e2e.
  add_executable(http_check ${STACKGAME_WEB_DIR}/http_check.cpp)
  target_compile_options(http_check PRIVATE ${STACKGAME_WARNINGS})
  target_link_libraries(http_check PRIVATE engine)
  target_link_options(http_check PRIVATE -sENVIRONMENT=web @${STACKGAME_WEB_DIR}/link.rsp)
  configure_file(${STACKGAME_WEB_DIR}/http_check.html ${CMAKE_BINARY_DIR}/http_check.html COPYONLY)

  # The match benchmark, for node: the same source the native one builds from,
  # reading the source tree through node's file system.
  find_package(benchmark QUIET)
  if(STACKGAME_BENCH AND benchmark_FOUND)
    add_executable(bench_match_web ${CMAKE_SOURCE_DIR}/bench/match_bench.cpp)
    target_link_libraries(bench_match_web PRIVATE game benchmark::benchmark)
    target_compile_definitions(bench_match_web PRIVATE STACKGAME_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets"
                                                       STACKGAME_GENERATED_DIR="${STACKGAME_GENERATED_DIR}")
    target_link_options(bench_match_web PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    add_dependencies(bench_match_web generated_content)
  endif()
endfunction()
