# The browser game (emcmake): src/web/main.cpp on the game library and the
# WebSocket room client, linked
# into korvalin.js, .wasm and .data (the game's data and its fonts), which
# scripts/web-build puts into build/web beside web/index.html.
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)

add_executable(korvalin_web web/main.cpp web/page_options.cpp)
set_target_properties(korvalin_web PROPERTIES OUTPUT_NAME korvalin SUFFIX ".js")
target_link_libraries(korvalin_web PRIVATE korvalin_game korvalin_sdl korvalin_net_websocket)
korvalin_warnings(korvalin_web)
target_compile_options(korvalin_web PRIVATE -Wno-dollar-in-identifier-extension)  # EM_ASM's $0, $1

set(KORVALIN_WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(korvalin_web PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  # SDL's audio calls two helpers of emscripten's without pulling them in;
  # their names begin with '$', which is kept out of the build files' quoting.
  @${CMAKE_SOURCE_DIR}/web/sdl_audio_helpers.rsp
  -sEXPORTED_FUNCTIONS=_main,_korvalin_scene,_korvalin_read_int,_korvalin_press_back,_korvalin_shown,_korvalin_text,_korvalin_game_time
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${KORVALIN_WEB_FONTS}/DejaVuSans.ttf@${KORVALIN_WEB_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${KORVALIN_WEB_FONTS}/DejaVuSans-Bold.ttf@${KORVALIN_WEB_FONTS}/DejaVuSans-Bold.ttf")
set_property(TARGET korvalin_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)
