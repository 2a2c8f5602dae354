# The game's libFuzzer targets (fuzz/game), built with clang as a project of
# their own. Sets KORVALIN_GAME_FUZZ_DIR to the folder of the programs and
# defines the target korvalin_game_fuzz, or says why it cannot.
include(${CMAKE_SOURCE_DIR}/fuzz/net/fuzz_net.cmake)
include(ExternalProject)

# The targets, each fuzz/game/<name>.cpp with seeds in fuzz/game/seeds/<name>.
set(KORVALIN_GAME_FUZZ_TARGETS scene script store_open level_table settings)

# The clang build runs beside the main one as one of its steps, with its own
# jobs: keep their sum within what the machine has.
set(KORVALIN_FUZZ_BUILD_JOBS 2 CACHE STRING "Parallel jobs of the fuzz targets' clang build")

function(korvalin_game_fuzz_targets)
  set(dir ${CMAKE_BINARY_DIR}/fuzz/game)
  if(TARGET korvalin_game_fuzz)
    set(KORVALIN_GAME_FUZZ_DIR ${dir} PARENT_SCOPE)
    return()
  endif()
  korvalin_find_fuzz_clang(clangxx)
  if(NOT clangxx)
    message(WARNING "No clang++ here can link libFuzzer programs (on Debian: the clang and libclang-rt-NN-dev "
                    "packages): the game's fuzz targets are not built and their tests do not run")
    return()
  endif()
  message(STATUS "The game's fuzz targets are built with ${clangxx}")
  ExternalProject_Add(korvalin_game_fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz/game
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${clangxx} -DCMAKE_BUILD_TYPE=Debug -DKORVALIN_ROOT=${CMAKE_SOURCE_DIR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j ${KORVALIN_FUZZ_BUILD_JOBS}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD TRUE)
  set(KORVALIN_GAME_FUZZ_DIR ${dir} PARENT_SCOPE)
endfunction()
