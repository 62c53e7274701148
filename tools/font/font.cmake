# The game's font: Noto Sans CJK SC cut down to the characters that the game's
# own texts use (string literals under src/, strings of the JSON under assets/),
# plus ASCII. Written to the build tree, never committed; without Python's
# fontTools or the system font the engine falls back to the system font.
set(STACKGAME_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(engine PRIVATE STACKGAME_GENERATED_DIR="${STACKGAME_GENERATED_DIR}")
set(STACKGAME_FONT_SUBSET ${STACKGAME_GENERATED_DIR}/Resources/Game/Font/NotoSansSC-Subset.ttf)

# Debian's fontTools belongs to the system Python, which may not be the first on PATH.
set(_font_python "")
find_program(_font_py_system NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(_font_py_path NAMES python3)
foreach(candidate ${_font_py_system} ${_font_py_path})
  execute_process(COMMAND ${candidate} -c "import fontTools.subset" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(_rc EQUAL 0)
    set(_font_python ${candidate})
    break()
  endif()
endforeach()

set(_font_source "")
foreach(candidate /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
                  /usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc)
  if(EXISTS ${candidate})
    set(_font_source ${candidate})
    break()
  endif()
endforeach()

if(_font_python AND _font_source)
  file(GLOB_RECURSE _font_texts CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/assets/*.json ${CMAKE_CURRENT_SOURCE_DIR}/assets/*.prefab
       ${CMAKE_CURRENT_SOURCE_DIR}/assets/*.asset)
  add_custom_command(
    OUTPUT ${STACKGAME_FONT_SUBSET}
    COMMAND ${_font_python} ${CMAKE_CURRENT_LIST_DIR}/make_subset.py
            --font ${_font_source} --face 2
            --src ${CMAKE_CURRENT_SOURCE_DIR}/src --assets ${CMAKE_CURRENT_SOURCE_DIR}/assets
            --out ${STACKGAME_FONT_SUBSET}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_subset.py ${_font_texts}
    COMMENT "Font subset of the game's texts"
    VERBATIM)
  add_custom_target(font_subset ALL DEPENDS ${STACKGAME_FONT_SUBSET})
else()
  message(STATUS "Font subset: no python3 with fontTools or no Noto Sans CJK; texts use the system font")
endif()
