# A build of the whole project for the game's fuzz targets (KORVALIN_FUZZ):
# every library gets libFuzzer's coverage and the sanitizers, so a run sees
# every branch the game takes. Any undefined behaviour stops a run as a
# crash, as an out-of-bounds read does. clang 14 cannot emit the check of
# calls through function pointers (-fsanitize=function) in coroutines built
# with coverage ("Cannot represent a difference across sections"); every
# other check of UBSan stays.
set(KORVALIN_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(-O1 ${KORVALIN_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
add_link_options(${KORVALIN_FUZZ_SANITIZERS})
