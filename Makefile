# A thin front for CMake.  `make` builds build/tern; `make test` builds the
# release, the sanitizer and the clang variants and runs every test against
# each, so that the code depends on no one compiler's choices.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CLANGXX ?= clang++

.PHONY: all tern example test test-release test-asan test-clang deps clean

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

test: test-release test-asan test-clang

clean:
	rm -rf build build-asan build-clang
