# The browser build: the game linked for a page with emscripten, against the libraries of the
# dependency prefix (scripts/web_deps.sh). Tools, tests and the packing of the content stay native:
# the page preloads the bundles the native build packed and the font cut down to the game's glyphs
# (scripts/web_build.sh gives both).
set(NOLT_WEB_PACKED "" CACHE PATH "The native build's packed bundles (build/StreamingAssets)")
set(NOLT_WEB_FONT "" CACHE FILEPATH "The font file the page carries")
if(NOT IS_DIRECTORY "${NOLT_WEB_PACKED}" OR NOT EXISTS "${NOLT_WEB_FONT}")
  message(FATAL_ERROR "The browser build needs NOLT_WEB_PACKED (the packed bundles) and NOLT_WEB_FONT (a font file); "
                      "scripts/web_build.sh gives both")
endif()

# What the browser's C++ library lacks (web/compat), and what the engine's coroutines (their
# symmetric transfer is a tail call) and its error handling (exceptions) need of the compiler.
target_include_directories(nolt_options SYSTEM BEFORE INTERFACE ${PROJECT_SOURCE_DIR}/web/compat)
target_compile_options(nolt_options INTERFACE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)

add_executable(nolt-game app/main.cpp)
target_link_libraries(nolt-game PRIVATE nolt_engine_frontend nolt_game nolt_engine_headless nolt_engine_sdl CLI11::CLI11)
set_target_properties(nolt-game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/site SUFFIX .js)

# The files the game reads, at the paths a run from the project root finds them: the bundles, the
# scene, the window icon, and the font (where the page's script tells the text renderer to look).
set(scene Assets/GameData/Scenes/Game.scene)
set(icon Assets/GameData/Images/UI/Icon.png)
set(web_files
  "SHELL:--preload-file ${NOLT_WEB_PACKED}@/build/StreamingAssets"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/${scene}@/${scene}"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/${icon}@/${icon}"
  "SHELL:--preload-file ${NOLT_WEB_FONT}@/fonts/game.ttf")
target_link_options(nolt-game PRIVATE
  -fexceptions -mtail-call
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -lidbfs.js -sFORCE_FILESYSTEM=1
  # The runtime's functions SDL calls without declaring them (its browser audio resumes its
  # context on the first tap), from a file since their names start with "$".
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library_functions.json
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/boot.js"
  ${web_files})
set_property(TARGET nolt-game APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/boot.js ${NOLT_WEB_FONT}
  ${PROJECT_SOURCE_DIR}/${scene} ${NOLT_WEB_PACKED}/.packed)
