# Compiler warnings for our own targets; call korvalin_warnings(target) on each.
# They become errors with KORVALIN_WERROR, which the test, CI and benchmark
# presets turn on; a plain build (a user's or a packager's, with another
# compiler version) only reports them.
option(KORVALIN_WERROR "Treat compiler warnings as errors" OFF)

function(korvalin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  if(KORVALIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
