# A thin front for CMake.  `make` builds build/tern; `make test` builds the
# release, the sanitizer and the clang variants and runs every test against
# each, so that the code depends on no one compiler's choices.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CLANGXX ?= clang++

.PHONY: all tern example test test-release test-asan test-clang deps clean install uninstall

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
