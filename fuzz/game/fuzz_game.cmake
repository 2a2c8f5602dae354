# The game's libFuzzer targets (fuzz/game), built by a second build of the
# project with clang and KORVALIN_FUZZ. Sets KORVALIN_GAME_FUZZ_DIR to the
# folder of the programs and defines the target korvalin_game_fuzz, or says
# why it cannot.
include(${CMAKE_SOURCE_DIR}/fuzz/net/fuzz_net.cmake)
include(ExternalProject)

include(${CMAKE_SOURCE_DIR}/fuzz/game/targets.cmake)

# The clang build runs beside the main one as one of its steps, with its own
# jobs: half the machine's cores (at least 2), so that on a small machine the
# two builds together stay near its core count and on a large one the clang
# build does not trail long after the main one.
include(ProcessorCount)
ProcessorCount(korvalin_cores)
math(EXPR korvalin_fuzz_jobs "${korvalin_cores} / 2")
if(korvalin_fuzz_jobs LESS 2)
  set(korvalin_fuzz_jobs 2)
endif()
set(KORVALIN_FUZZ_BUILD_JOBS ${korvalin_fuzz_jobs} CACHE STRING "Parallel jobs of the fuzz targets' clang build")

function(korvalin_game_fuzz_targets)
  set(dir ${CMAKE_BINARY_DIR}/fuzz-build)
  if(TARGET korvalin_game_fuzz)
    set(KORVALIN_GAME_FUZZ_DIR ${dir}/fuzz/game PARENT_SCOPE)
    return()
  endif()
  korvalin_find_fuzz_clang(clangxx)
  if(NOT clangxx)
    message(WARNING "No clang++ here can link libFuzzer programs (on Debian: the clang and libclang-rt-NN-dev "
                    "packages): the game's fuzz targets are not built and their tests do not run")
    return()
  endif()
  message(STATUS "The game's fuzz targets are built with ${clangxx}")
  # The C code (ENet, third_party/enet) takes the same clang's flags: its C compiler.
  string(REGEX REPLACE "clang\\+\\+" "clang" clangc ${clangxx})
  set(programs)
  foreach(name ${KORVALIN_GAME_FUZZ_TARGETS})
    list(APPEND programs --target fuzz_${name})
  endforeach()
  ExternalProject_Add(korvalin_game_fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${clangxx} -DCMAKE_C_COMPILER=${clangc} -DCMAKE_BUILD_TYPE=Debug -DKORVALIN_FUZZ=ON -DKORVALIN_TESTS=OFF
               -DKORVALIN_BENCH=OFF -DKORVALIN_WERROR=${KORVALIN_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j ${KORVALIN_FUZZ_BUILD_JOBS} ${programs}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD TRUE)
  set(KORVALIN_GAME_FUZZ_DIR ${dir}/fuzz/game PARENT_SCOPE)
endfunction()
