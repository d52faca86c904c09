# Thin front door. Each target installs missing Debian packages first.
BUILD ?= build
JOBS ?= $(shell nproc)
# LINE_TABLES=ON: debug information as line tables only (CI: the stacks, a faster build).
LINE_TABLES ?= OFF

.PHONY: run test bench build deps sanitize sanitize-build sanitize-run soak soak-run fuzz fuzz-build clean web serve-web test-web

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROOPDASH_LINE_TABLES_ONLY=$(LINE_TABLES) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game: the tests and the benchmarks wait for `make build` or `make test`.
run: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROOPDASH_LINE_TABLES_ONLY=$(LINE_TABLES) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target troopdash
	./$(BUILD)/troopdash $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" $(BENCH_ARGS); done

# The tests but the slow ones (whole tables played through) under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan. sanitize-build and sanitize-run are its two halves,
# so that CI builds once for these tests and the soak and then runs both side by side.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 SDL_AUDIODRIVER=dummy
sanitize: sanitize-build
	@$(MAKE) --no-print-directory sanitize-run

sanitize-build: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTROOPDASH_SANITIZE=ON -DTROOPDASH_LINE_TABLES_ONLY=$(LINE_TABLES) >/dev/null
	@cmake --build build-asan -j $(JOBS) --target troopdash troopdash_tests bench_soak

sanitize-run:
	@cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE slow

# The bot plays every shipped level, twice, under both sanitizers; fails on any sanitizer
# report or when memory at the end of the second pass is more than 10 % above the first.
soak: sanitize-build
	@$(MAKE) --no-print-directory soak-run

soak-run:
	@cd build-asan && $(SANITIZER_ENV) ./bench_soak > soak.txt 2>&1; rc=$$?; cat soak.txt; \
	  [ $$rc -eq 0 ] && ! grep -q "ERROR OCCURRED" soak.txt

# libFuzzer targets (fuzz/), built by clang with both sanitizers; each runs FUZZ_SECONDS,
# FUZZ_JOBS of them at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_CXX ?= clang++-19
fuzz-build:
	@bash scripts/install-deps.sh --fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROOPDASH_FUZZ=ON -DTROOPDASH_LINE_TABLES_ONLY=$(LINE_TABLES) >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	@FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]: the binary (stripped: its debug symbols
# stay in the build folder's copy), its data, the desktop entry, the icon and the manual page
# under PREFIX (inside DESTDIR when given).
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# make package: a Debian package in $(BUILD) (apt install ./$(BUILD)/troopdash_*.deb).
package: build
	@cd $(BUILD) && cpack -G DEB

# make web: the browser build in build-web/ (index.html, troopdash.js/.wasm/.data, and
# troopdash-node, the same program under node). The libraries come from Debian's source
# packages, built once into ~/.cache/troopdash-web (scripts/web-libs.sh).
WEB_BUILD ?= build-web
# Debian's emscripten runs its JS optimiser through node modules packaged under /usr/share/nodejs.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@bash scripts/install-deps.sh --web
	@libs=$$(JOBS=$(JOBS) bash scripts/web-libs.sh) && \
	  $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DTROOPDASH_WEB_LIBS="$$libs" >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# make serve-web [PORT=8080]: serves build-web/ on 127.0.0.1 and prints the address.
PORT ?= 8080
serve-web: web
	@node web/serve.mjs $(WEB_BUILD) $(PORT)

# The browser build's tests: troopdash-node against the desktop build, then the page in
# headless chromium.
test-web: web build
	@bash web/tests/run.sh $(BUILD) $(WEB_BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(WEB_BUILD)
