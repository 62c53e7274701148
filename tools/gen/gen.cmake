# The game's textures, sound effects and music loop, drawn and synthesised at build time by
# our own generator (tools/gen) into ${STACKGAME_GENERATED_DIR}/Resources/Game,
# never committed. The generator reads the configuration records, the brick
# and skin prefabs, the figure and the skin, seat and common materials for what
# to draw; it runs again only
# when it or those files change. Targets that need the content depend on
# `generated_content`.
if(NOT DEFINED STACKGAME_GENERATED_DIR)
  set(STACKGAME_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
endif()

# A cross build runs a generator built for the build machine instead.
set(STACKGAME_GEN_EXECUTABLE "" CACHE FILEPATH "A stackgame_gen built for the host (cross builds)")
if(STACKGAME_GEN_EXECUTABLE)
  set(_gen_command ${STACKGAME_GEN_EXECUTABLE})
  set(_gen_depends ${STACKGAME_GEN_EXECUTABLE})
else()
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  file(GLOB _gen_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
  add_executable(stackgame_gen ${_gen_sources})
  # Optimised in every configuration: it runs on every clean build.
  target_compile_options(stackgame_gen PRIVATE ${STACKGAME_WARNINGS} -O2)
  target_link_libraries(stackgame_gen PRIVATE nlohmann_json::nlohmann_json ZLIB::ZLIB PkgConfig::VORBISENC Threads::Threads)
  set(_gen_command $<TARGET_FILE:stackgame_gen>)
  set(_gen_depends stackgame_gen)
endif()

set(_gen_game ${CMAKE_CURRENT_SOURCE_DIR}/assets/Resources/Game)
file(GLOB _gen_inputs CONFIGURE_DEPENDS
     ${_gen_game}/Cfg/*.asset
     ${_gen_game}/Prefabs/Poly/*.prefab
     ${_gen_game}/Prefabs/Skin/*.prefab
     ${_gen_game}/Game/*.prefab
     ${_gen_game}/Materials/Common/*.mat
     ${_gen_game}/Materials/Skin/*.mat
     ${_gen_game}/Materials/ColorMaterial/*.mat)
set(STACKGAME_CONTENT_MANIFEST ${STACKGAME_GENERATED_DIR}/content-manifest.txt)
add_custom_command(
  OUTPUT ${STACKGAME_CONTENT_MANIFEST}
  COMMAND ${_gen_command} --assets ${CMAKE_CURRENT_SOURCE_DIR}/assets --out ${STACKGAME_GENERATED_DIR}
  DEPENDS ${_gen_depends} ${_gen_inputs}
  COMMENT "Textures and sound effects (tools/gen)"
  VERBATIM)
add_custom_target(generated_content ALL DEPENDS ${STACKGAME_CONTENT_MANIFEST})
