# The libFuzzer target for the room service's packet decoder.
# libFuzzer comes with clang (on Debian: clang and libclang-rt-NN-dev). The
# target is built with the project's compiler when that is a clang able to
# link libFuzzer programs; otherwise with the first clang++ on the path that
# can, by a custom command on the decoder's sources. Each candidate is tried
# on a small C++20 program with the very flags the target uses, so a clang
# without its runtime libraries, or too old for the code, is passed over
# rather than breaking the build. Sets KORVALIN_NET_FUZZER to the program's
# path and defines the target fuzz_net_packet, or says why it cannot.

# Sanitizers as the fuzzer uses them: any undefined behaviour stops the run
# as a crash, as an out-of-bounds read does.
set(KORVALIN_NET_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

# Sets ${result} to TRUE when ${compiler} builds and links the probe.
function(korvalin_net_fuzz_probe compiler result)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz/probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\n#include <span>\n#include <string>\n#include <variant>\n"
       "struct A { int v = 0; bool operator==(const A&) const = default; };\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {\n"
       "  std::span<const std::uint8_t> s(d, n);\n"
       "  std::variant<A, std::string> v{A{static_cast<int>(s.size())}};\n"
       "  (void)(std::get<A>(v) == A{});\n  return 0;\n}\n")
  execute_process(COMMAND ${compiler} -std=c++20 ${KORVALIN_NET_FUZZ_FLAGS} ${probe_dir}/probe.cpp
                          -o ${probe_dir}/probe
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Sets ${result} to a clang++ that can build libFuzzer programs with the
# sanitizers, or to "" when there is none. A clang found on an earlier run is
# kept while it is still there; set KORVALIN_CLANGXX to choose one yourself.
function(korvalin_find_fuzz_clang result)
  if(KORVALIN_CLANGXX)
    set(candidates ${KORVALIN_CLANGXX})
  elseif(KORVALIN_NET_FUZZ_CLANGXX AND EXISTS ${KORVALIN_NET_FUZZ_CLANGXX})
    set(candidates ${KORVALIN_NET_FUZZ_CLANGXX})
  else()
    set(candidates)
    foreach(name clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
      find_program(found NAMES ${name} NO_CACHE)
      if(found)
        list(APPEND candidates ${found})
      endif()
      unset(found)
    endforeach()
    list(REMOVE_DUPLICATES candidates)
  endif()
  set(clangxx "")
  foreach(candidate ${candidates})
    korvalin_net_fuzz_probe(${candidate} works)
    if(works)
      set(clangxx ${candidate})
      break()
    endif()
    message(STATUS "${candidate} cannot build a libFuzzer program with the sanitizers; trying the next clang")
  endforeach()
  if(NOT clangxx)
    unset(KORVALIN_NET_FUZZ_CLANGXX CACHE)
  else()
    set(KORVALIN_NET_FUZZ_CLANGXX ${clangxx} CACHE INTERNAL "clang++ that builds the fuzz targets")
  endif()
  set(${result} ${clangxx} PARENT_SCOPE)
endfunction()

function(korvalin_net_fuzz_target)
  if(TARGET fuzz_net_packet)
    set(KORVALIN_NET_FUZZER ${CMAKE_BINARY_DIR}/fuzz/fuzz_net_packet PARENT_SCOPE)
    return()
  endif()
  set(src ${CMAKE_SOURCE_DIR}/src/platform/net/wire)
  set(sources
    ${CMAKE_SOURCE_DIR}/fuzz/net/fuzz_packet_decoder.cpp
    ${src}/byte_io.cpp ${src}/codec.cpp ${src}/names.cpp ${src}/reasons.cpp)
  set(out ${CMAKE_BINARY_DIR}/fuzz/fuzz_net_packet)

  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    korvalin_net_fuzz_probe(${CMAKE_CXX_COMPILER} project_compiler_works)
    if(project_compiler_works)
      add_executable(fuzz_net_packet ${sources})
      target_include_directories(fuzz_net_packet PRIVATE ${CMAKE_SOURCE_DIR}/src)
      target_compile_options(fuzz_net_packet PRIVATE ${KORVALIN_NET_FUZZ_FLAGS})
      target_link_options(fuzz_net_packet PRIVATE ${KORVALIN_NET_FUZZ_FLAGS})
      set_target_properties(fuzz_net_packet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      korvalin_warnings(fuzz_net_packet)
      set(KORVALIN_NET_FUZZER ${out} PARENT_SCOPE)
      return()
    endif()
  endif()

  korvalin_find_fuzz_clang(clangxx)
  if(NOT clangxx)
    message(WARNING "No clang++ here can link libFuzzer programs (on Debian: the clang and libclang-rt-NN-dev "
                    "packages): the packet decoder's fuzz target is not built and its test does not run")
    return()
  endif()
  set(KORVALIN_NET_FUZZ_CLANGXX ${clangxx} CACHE INTERNAL "clang++ that builds the packet decoder's fuzz target")
  message(STATUS "The packet decoder's fuzz target is built with ${clangxx}")

  set(werror "")
  if(KORVALIN_WERROR)
    set(werror -Werror)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${clangxx} -std=c++20 -g -O1 ${KORVALIN_NET_FUZZ_FLAGS}
            -Wall -Wextra ${werror} -I${CMAKE_SOURCE_DIR}/src ${sources} -o ${out}
    DEPENDS ${sources}
            ${src}/byte_reader.h ${src}/byte_writer.h ${src}/codec.h ${src}/messages.h ${src}/names.h
            ${src}/protocol_constants.h ${src}/reasons.h
    COMMENT "Building the packet decoder's fuzz target with clang"
    VERBATIM)
  add_custom_target(fuzz_net_packet ALL DEPENDS ${out})
  set(KORVALIN_NET_FUZZER ${out} PARENT_SCOPE)
endfunction()
