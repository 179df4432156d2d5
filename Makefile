# The two commands a newcomer needs: `make play` and `make test`. Both set the machine up first.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
# Seconds each fuzz target runs, and how many run at once.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build play test test-sanitize check-layers fuzz bench bench-story package package-test web test-web bench-web clean

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: build
	@bash scripts/play.sh $(BUILD)

test: build check-layers
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Fails on an include that goes up a layer (engine ← framework ← game ← app ← tools).
check-layers:
	@bash scripts/check_layers.sh

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNOLT_SANITIZE=ON -DNOLT_WERROR=ON -DNOLT_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target (clang, libFuzzer, ASan and UBSan) for FUZZ_SECONDS each, from fuzz/corpus/.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DNOLT_BUILD_FUZZ=ON -DNOLT_WERROR=ON -DNOLT_BUILD_TESTS=OFF -DNOLT_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# The story-scale table beside the ink peer (docs/performance.md); SIZES and REPEAT narrow it.
bench-story: build
	@bash bench/story-scale/run.sh

# The Debian package and a tarball of the installed game, in $(BUILD)/packages/.
package: build
	rm -rf $(BUILD)/packages
	cmake --build $(BUILD) --target package

# Installs the package in a clean Debian 12 chroot (made once, cached outside the checkout) and
# starts the game there; root only, and slow the first time: not part of `make test`.
package-test: package
	bash scripts/test_deb_in_chroot.sh $(BUILD)

# The game for the browser, into $(WEB_BUILD)/site/ (README: the web version). Its libraries are
# built once per machine from Debian's source packages, into a cache outside the checkout.
web: setup $(BUILD)/build.ninja
	@bash scripts/web_setup.sh
	@JOBS=$(JOBS) bash scripts/web_build.sh $(BUILD) $(WEB_BUILD)

# The built page in headless Chromium, at a phone's size and a window's: start, story, reload, load.
test-web:
	@bash scripts/web_setup.sh
	@bash scripts/web_test.sh $(WEB_BUILD)

# The page's load, frame time and memory in headless Chromium (docs/performance.md).
bench-web:
	@bash scripts/web_setup.sh
	@bash scripts/web_test.sh --measure $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
