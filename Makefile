# A thin front for CMake.  `make` builds build/tern; `make test` builds the
# release and the sanitizer variants and runs every test against both.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

.PHONY: all tern example test test-release test-asan deps clean

all: tern

deps:
	@sh tools/ensure-deps

build/Makefile: CMakeLists.txt | deps
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release

build-asan/Makefile: CMakeLists.txt | deps
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTERN_SANITIZE=ON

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

test: test-release test-asan

clean:
	rm -rf build build-asan
