# Two entry points: `make run` and `make test`. Both install what is missing
# from Debian and configure CMake into build/: `make run` what the program
# needs, then builds the program alone and starts it; `make test` what the
# tests need too, then builds everything and runs every test. `make install` and `make package` build the program alone and install
# it under PREFIX or make a Debian package of it in build/; `make uninstall`
# takes away what `make install` put under PREFIX.

PREFIX ?= /usr/local
# What building, installing, packaging and running the program needs: all that
# `make run`, `make program`, `make install` and `make package` install.
# dpkg-dev gives Debian's build flags and the package's dependencies; ISA-L
# inflates gzip lists.
PROGRAM_PACKAGES := cmake g++ make dpkg-dev gzip qt6-base-dev qt6-svg-dev qt6-translations-l10n \
                    libisal-dev
# What only the tests, benchmarks and checks need besides: zlib makes the
# tests' gzip files and is the reference for the inflate; isal's igzip is the
# benchmark's peer.
CHECK_PACKAGES := zlib1g-dev isal \
                  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool fonts-dejavu-core \
                  lintian desktop-file-utils libxml2-utils groff-base \
                  clang-14 libclang-rt-14-dev clang-tidy-14 clang-format \
                  time mawk python3 btrfs-progs imagemagick openbox
PACKAGES := $(PROGRAM_PACKAGES) $(CHECK_PACKAGES)
# What the Windows build needs besides the program's packages: Debian's
# mingw-w64 and what windows/build-qt.sh needs to build Qt for Windows from
# Debian's source (ninja, the host's Qt tools), nasm for ISA-L's, which
# windows/build-isal.sh builds, the source of GoogleTest,
# zlib built for mingw-w64 (the tests'), the icon's tools, zip and NSIS; `make windows-test` also
# wine, a virtual X server with a window manager, xdotool, xprop,
# ImageMagick, xmllint and the German locale's source.
WINDOWS_PACKAGES := mingw-w64 ninja-build nasm googletest libz-mingw-w64-dev librsvg2-bin \
                    icoutils zip nsis
WINDOWS_CHECK_PACKAGES := wine wine64 xvfb xauth xdotool x11-utils openbox imagemagick \
                          fonts-dejavu-core libxml2-utils locales

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# Every build and ctest run below uses all cores.
export CMAKE_BUILD_PARALLEL_LEVEL := $(shell nproc 2>/dev/null || echo 2)
export CTEST_PARALLEL_LEVEL := $(CMAKE_BUILD_PARALLEL_LEVEL)

# Each build tree is a preset in CMakePresets.json: default (build/), asan,
# tsan, fuzz, tidy and bench (build-<name>/). A workflow preset configures,
# builds and, where it has tests, runs them.
.PHONY: run test program install uninstall package setup setup-program bench sanitize tsan fuzz \
        tidy format-check format clean windows windows-test setup-windows setup-windows-test

run: program
	./build/listtrim

test: setup
	cmake --workflow --preset default

# Only what the program needs, none of the tests: configured without them, so
# that nothing the tests alone need has to be installed.
program: setup-program
	cmake --workflow --preset program

bench: setup
	cmake --workflow --preset bench && ./build-bench/bench/listtrim_bench

# Every test again in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# but for the package's own checks.
sanitize: setup
	cmake --workflow --preset asan

# The core's tests again with ThreadSanitizer: a load and the batch mode split
# lines on other threads. Not the tests of what only ever runs on one thread,
# those that tests/core/CMakeLists.txt labels one_thread.
tsan: setup
	cmake --workflow --preset tsan

# Each fuzzer that fuzz/CMakeLists.txt lists, for FUZZ_SECONDS from its seed
# corpus in fuzz/corpus, as many at once as there are cores. Inputs that
# reach new code are kept in build-fuzz/corpus; a crash or a difference from
# the reference stops the make and leaves its input in build-fuzz/artifacts.
FUZZ_SECONDS ?= 60

fuzz: setup
	cmake --workflow --preset fuzz
	@runs=$$(sed 's/^/fuzz-/' build-fuzz/fuzz/fuzzers.txt) && [ -n "$$runs" ] && \
	  $(MAKE) --no-print-directory -j$(CMAKE_BUILD_PARALLEL_LEVEL) $$runs

fuzz-%:
	@mkdir -p build-fuzz/artifacts build-fuzz/corpus/$*
	@if ./build-fuzz/fuzz/$* -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	     -artifact_prefix=build-fuzz/artifacts/$*- build-fuzz/corpus/$* fuzz/corpus/$* \
	     > build-fuzz/$*.log 2>&1; then \
	  echo "$* for $(FUZZ_SECONDS) s:" $$(grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/$*.log); \
	else \
	  tail -n 60 build-fuzz/$*.log; exit 1; \
	fi

# clang-tidy with .clang-tidy on every source file of ours that a build
# compiles, as the build trees' compile_commands.json name them, widget tests
# included; each finding is an error. The tidy tree holds all but the
# fuzzers, the fuzz tree those. Both are only configured. On success one line
# for each tree; on failure clang-tidy's findings.
TIDY_SOURCES_build-tidy = (core|platform|app|tests|bench)
TIDY_SOURCES_build-fuzz = fuzz

tidy: setup
	cmake --preset tidy > /dev/null && cmake --preset fuzz > /dev/null
	@$(MAKE) --no-print-directory tidy-build-tidy tidy-build-fuzz

tidy-%:
	@run-clang-tidy-14 -quiet -j$(CMAKE_BUILD_PARALLEL_LEVEL) -p $* \
	   '^$(CURDIR)/$(TIDY_SOURCES_$*)/' > $*/tidy.log 2>&1 || \
	 { grep -v -e '^clang-tidy-14 ' -e ' warnings generated\.$$' $*/tidy.log; exit 1; }
	@echo "clang-tidy: $$(grep -c '^clang-tidy-14 ' $*/tidy.log) files of $*, no findings"

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Through sudo only when the prefix cannot be written otherwise.
install: program
	$$([ -w "$(DESTDIR)$(PREFIX)" ] || [ "$$(id -u)" -eq 0 ] || echo sudo) \
	  cmake --install build --prefix $(PREFIX)

# Removes every file that `make install` puts under the same PREFIX and
# DESTDIR, and the folders named listtrim that this leaves empty.
uninstall: program
	$$([ -w "$(DESTDIR)$(PREFIX)" ] || [ "$$(id -u)" -eq 0 ] || echo sudo) \
	  cmake -D BUILD_DIR=build -D "PREFIX=$(PREFIX)" -D "DESTDIR=$(DESTDIR)" -P cmake/ListtrimUninstall.cmake

package: program
	cd build && cpack -G DEB

# listtrim for 64-bit Windows, cross-built in build-windows/ with Qt for
# Windows, which windows/build-qt.sh builds once into ~/.cache/listtrim (its
# last line names it), and ISA-L, which windows/build-isal.sh builds there:
# the programs, then the zip and the installer.
windows: setup-windows
	qt=$$(windows/build-qt.sh | tail -n 1) && isal=$$(windows/build-isal.sh | tail -n 1) && \
	  cmake --preset windows -D "LISTTRIM_QT_WINDOWS=$$qt" -D "LISTTRIM_ISAL_WINDOWS=$$isal" \
	        -D "LISTTRIM_LINUX_PROGRAM=$(CURDIR)/build/listtrim"
	cmake --build --preset windows
	cmake --build --preset windows --target downloads

# The Windows build's tests under wine (build-windows/wine-run, in a wine
# prefix of the build's own): the core's and the widget tests, the console
# program and the window against the Linux program (built here first), and
# the installer.
windows-test: setup-windows-test windows
	@if [ -f build/CMakeCache.txt ]; then cmake --build build --target listtrim; \
	 else $(MAKE) --no-print-directory program; fi
	ctest --preset windows

setup-windows: setup-program
	@$(call install-missing,$(WINDOWS_PACKAGES))

setup-windows-test: setup-windows
	@$(call install-missing,$(WINDOWS_CHECK_PACKAGES))

# Install only the packages that are not there yet; do nothing when all are.
# `setup` installs everything, `setup-program` what the program alone needs.
setup:
	@$(call install-missing,$(PACKAGES))

setup-program:
	@$(call install-missing,$(PROGRAM_PACKAGES))

define install-missing
missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) apt-get update -qq && \
  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
fi
endef

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz build-tidy build-bench build-windows
