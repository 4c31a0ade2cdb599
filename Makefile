# The two commands a fresh machine needs: `make demo` (the main job) and `make test` (every test).
BUILD ?= build
BUILD_SANITIZE ?= build-sanitize
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
# Seconds each fuzz target explores: `make fuzz` and CI's brief run.
FUZZ_SECONDS ?= 60
FUZZ_CI_SECONDS ?= 15
JOBS ?= $(shell nproc)
WERROR ?= OFF
DEMO_OUT ?= out/demo

.PHONY: deps deps-fuzz build demo test test-sanitize test-tsan fuzz-build fuzz fuzz-ci bench clean

deps:
	@bash tools/install-deps.sh

# The tests include the browser check, so building them installs the browser too.
test test-sanitize: export LUMIVEX_BROWSER_CHECK = 1

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash tools/demo.sh $(BUILD) $(DEMO_OUT)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD_SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_SANITIZE=ON \
	  -DLUMIVEX_BENCHMARKS=OFF -DLUMIVEX_WERROR=$(WERROR)
	cmake --build $(BUILD_SANITIZE) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD_SANITIZE) --output-on-failure -j $(JOBS)

# The thread tests (apartment, worker threads) under ThreadSanitizer: any report fails the run.
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_TSAN=ON \
	  -DLUMIVEX_BENCHMARKS=OFF -DLUMIVEX_WERROR=$(WERROR)
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target lumivex_thread_tests
	TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -R '^(test_apartment|test_control_workers)$$'

deps-fuzz:
	@LUMIVEX_FUZZ=1 bash tools/install-deps.sh

# The fuzz targets (fuzz/): clang with libFuzzer, ASan and UBSan, in a build of their own.
fuzz-build: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_FUZZ=ON \
	  -DLUMIVEX_TESTS=OFF -DLUMIVEX_BENCHMARKS=OFF -DLUMIVEX_WERROR=$(WERROR)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

fuzz: fuzz-build
	bash tools/fuzz.sh explore $(BUILD_FUZZ) $(FUZZ_SECONDS)

fuzz-ci: fuzz-build
	bash tools/fuzz.sh ci $(BUILD_FUZZ) $(FUZZ_CI_SECONDS)

bench: build
	bash tools/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_SANITIZE) $(BUILD_TSAN) $(BUILD_FUZZ) out

	rm -rf $(BUILD) $(BUILD_SANITIZE) $(BUILD_FUZZ) out
