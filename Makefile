# Korvalin: `make play` to play, `make test` to run every test: under the
# sanitizers (Debug), then again as the optimised Release build, which
# catches faults that only the optimiser shows. The game's fuzz programs are
# a clang build of their own whatever the preset, so only the first run has them.
JOBS ?= $(shell nproc)
ARGS ?=
# make serve BIND=0.0.0.0 (or this machine's address) to play on a phone on the same network.
BIND ?= 127.0.0.1
PORT ?= 8080
# make serve also runs the room service beside the page (ROOM=0: the page alone):
# UDP ROOM_PORT for desktop copies, WebSocket WS_PORT for pages.
ROOM ?= 1
ROOM_PORT ?= 47410
WS_PORT ?= 47411

.PHONY: play test bench build package deps clean web serve

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

play: build
	./build/release/src/korvalin $(ARGS)

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	JOBS=$(JOBS) scripts/web-build
	scripts/run-tests asan $(JOBS)
	cmake --preset release-tests
	cmake --build --preset release-tests -j $(JOBS)
	scripts/run-tests release-tests $(JOBS)

# The browser game in build/web (its C libraries are built once, into
# ~/.cache/korvalin-web or KORVALIN_WEB_CACHE).
web: deps
	JOBS=$(JOBS) scripts/web-build

serve: web
ifeq ($(ROOM),1)
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target korvalin-server
	scripts/web-serve --bind $(BIND) --port $(PORT) --room-server build/release/server/korvalin-server \
	  --room-port $(ROOM_PORT) --ws-port $(WS_PORT)
else
	scripts/web-serve --bind $(BIND) --port $(PORT)
endif

# A Debian package of the game, the server and the scenario runner, in build/package.
package: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB
	@ls build/package/*.deb

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks build/bench

clean:
	rm -rf build
