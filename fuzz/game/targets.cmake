# The game's fuzz targets: each fuzz/game/fuzz_<name>.cpp, with seeds in fuzz/game/seeds/<name>.
set(KORVALIN_GAME_FUZZ_TARGETS scene script store_open level_table settings)
