# The libFuzzer target for the room service's packet decoder.
# libFuzzer comes with clang; when the project is built with another
# compiler, the target is built by a custom command that calls clang++ on
# the decoder's sources. Sets KORVALIN_NET_FUZZER to the program's path and
# defines the target fuzz_net_packet, or says why it cannot.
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
    add_executable(fuzz_net_packet ${sources})
    target_include_directories(fuzz_net_packet PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(fuzz_net_packet PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_net_packet PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(fuzz_net_packet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    korvalin_warnings(fuzz_net_packet)
    set(KORVALIN_NET_FUZZER ${out} PARENT_SCOPE)
    return()
  endif()

  find_program(KORVALIN_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(NOT KORVALIN_CLANGXX)
    message(STATUS "clang++ not found: the packet decoder's fuzz target is not built")
    return()
  endif()
  # Check once that this clang can link a libFuzzer program (it needs libclang-rt).
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz/probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${KORVALIN_CLANGXX} -fsanitize=fuzzer ${probe_dir}/probe.cpp -o ${probe_dir}/probe
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT probe_result EQUAL 0)
    message(STATUS "${KORVALIN_CLANGXX} cannot link libFuzzer programs: the fuzz target is not built")
    return()
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${KORVALIN_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR}/src ${sources} -o ${out}
    DEPENDS ${sources}
            ${src}/byte_reader.h ${src}/byte_writer.h ${src}/codec.h ${src}/messages.h ${src}/names.h
            ${src}/protocol_constants.h ${src}/reasons.h
    COMMENT "Building the packet decoder's fuzz target with clang"
    VERBATIM)
  add_custom_target(fuzz_net_packet ALL DEPENDS ${out})
  set(KORVALIN_NET_FUZZER ${out} PARENT_SCOPE)
endfunction()
