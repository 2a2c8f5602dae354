# Where an installed Korvalin keeps its files (below the install prefix, /usr
# for the Debian package): the programs in games/, as Debian does for games,
# the data in share/games/korvalin, the game's window layer (a library only
# the game loads) in lib/games/korvalin. The game finds its data relative to its
# own program, so an installed copy runs from any folder.
set(KORVALIN_INSTALL_BINDIR games)
set(KORVALIN_INSTALL_DATADIR share/games/korvalin)
set(KORVALIN_INSTALL_LIBDIR lib/games/korvalin)
file(RELATIVE_PATH KORVALIN_ASSETS_FROM_PROGRAM /prefix/${KORVALIN_INSTALL_BINDIR} /prefix/${KORVALIN_INSTALL_DATADIR}/assets)
file(RELATIVE_PATH KORVALIN_WINDOW_FROM_PROGRAM /prefix/${KORVALIN_INSTALL_BINDIR} /prefix/${KORVALIN_INSTALL_LIBDIR})
