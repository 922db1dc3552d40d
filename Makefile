# A thin front for CMake.  `make` builds build/tern; `make test` builds the
# release, the sanitizer and the clang variants and runs every test against
# each, so that the code depends on no one compiler's choices, then the
# short fuzz run (about half a minute).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CLANGXX ?= clang++

.PHONY: all tern example test test-release test-asan test-clang deps clean install uninstall \
	fuzz fuzz-smoke fuzz-long

all: tern

deps:
	@sh tools/ensure-deps

build/Makefile: CMakeLists.txt | deps
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release

build-asan/Makefile: CMakeLists.txt | deps
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTERN_SANITIZE=ON

build-clang/Makefile: CMakeLists.txt | deps
	CXX=$(CLANGXX) $(CMAKE) -S . -B build-clang -DCMAKE_BUILD_TYPE=Release

tern: build/Makefile
	$(CMAKE) --build build -j $(JOBS)

example: tern
	./build/tern -f examples/wordcount.awk examples/poem.txt

test-release: build/Makefile
	$(CMAKE) --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan/Makefile
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-clang: build-clang/Makefile
	$(CMAKE) --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

test: test-release test-asan test-clang fuzz-smoke

clean:
	rm -rf build build-asan build-clang build-fuzz

# ---- fuzzing ----
# `make fuzz` builds the libFuzzer targets of fuzz/ with clang into
# build-fuzz/; `make fuzz-smoke` replays every seed and crash input and
# fuzzes each target for 20000 inputs from a fixed seed (at most
# FUZZ_SMOKE_SECONDS); `make fuzz-long` fuzzes each
# for FUZZ_SECONDS with FUZZ_JOBS processes, keeping what it learns in
# build-fuzz/corpus/ and what fails in build-fuzz/crashes/.
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_SECONDS ?= 1200
FUZZ_JOBS ?= 3

build-fuzz/Makefile: CMakeLists.txt
	@sh tools/ensure-deps fuzz
	CXX=$(CLANGXX) $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTERN_FUZZ=ON

fuzz: build-fuzz/Makefile
	$(CMAKE) --build build-fuzz -j $(JOBS)

fuzz-smoke: fuzz
	sh fuzz/run smoke build-fuzz $(FUZZ_SMOKE_SECONDS)

fuzz-long: fuzz
	sh fuzz/run long build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# ---- installing ----
# `make install` configures build/ for PREFIX, which the default search path
# for -f files is built from, builds tern and installs it under
# $(DESTDIR)$(PREFIX), keeping the list of installed files in
# build/installed.txt; `make uninstall` with the same PREFIX and DESTDIR
# removes those files.
PREFIX ?= /usr/local
DESTDIR ?=

install: | deps
	@case "$(PREFIX)" in /*) ;; *) echo "PREFIX must be an absolute path, not '$(PREFIX)'" >&2; exit 1;; esac
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	$(CMAKE) --build build -j $(JOBS) --target tern
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build
	cp build/install_manifest.txt build/installed.txt

uninstall:
	sh tools/uninstall build/installed.txt "$(PREFIX)" "$(DESTDIR)"
	rm -f build/installed.txt
