# Two entry points: `make run` and `make test`. Both install what is missing
# from Debian and configure CMake into build/; `make run` then builds the
# program alone and starts it, `make test` builds everything and runs every
# test. `make install` and `make package` build the program alone and install
# it under PREFIX or make a Debian package of it in build/.

BUILD_DIR ?= build
PREFIX ?= /usr/local
PACKAGES := cmake g++ make qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev \
            libbenchmark-dev xvfb xauth xdotool fonts-dejavu-core \
            dpkg-dev desktop-file-utils libxml2-utils groff-base gzip \
            clang-14 libclang-rt-14-dev clang-tidy-14 clang-format \
            time mawk python3 btrfs-progs

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build configure program install package setup bench sanitize tsan fuzz \
        tidy format-check format clean

run: program
	./$(BUILD_DIR)/listtrim

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLISTTRIM_BENCH=ON
	cmake --build build-bench -j$(JOBS) --target listtrim_bench
	./build-bench/bench/listtrim_bench

# Every test again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLISTTRIM_SANITIZE=ON
	cmake --build build-asan -j$(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# The core's tests again with ThreadSanitizer: a load splits lines on other
# threads.
tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISTTRIM_TSAN=ON
	cmake --build build-tsan -j$(JOBS) --target core_test
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./build-tsan/tests/core/core_test

# Each fuzzer for FUZZ_SECONDS from its seed corpus in fuzz/corpus. Inputs
# that reach new code are kept in build-fuzz/corpus; a crash or a difference
# from the reference stops the make and leaves its input in
# build-fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZERS := take_field_fuzz text_reader_fuzz cell_grid_fuzz list_steps_fuzz

fuzz: setup
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DLISTTRIM_FUZZ=ON
	cmake --build build-fuzz -j$(JOBS)
	@mkdir -p build-fuzz/artifacts
	@for f in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$f; \
	  echo "fuzzing $$f for $(FUZZ_SECONDS) s"; \
	  if ./build-fuzz/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	       -artifact_prefix=build-fuzz/artifacts/$$f- build-fuzz/corpus/$$f fuzz/corpus/$$f \
	       > build-fuzz/$$f.log 2>&1; then \
	    grep -E '^#[0-9]+[[:space:]]+DONE|number_of_executed_units' build-fuzz/$$f.log; \
	  else \
	    tail -n 60 build-fuzz/$$f.log; exit 1; \
	  fi; \
	done

# clang-tidy with .clang-tidy on every .cpp of ours, each finding an error.
# The build trees are only configured, for their compile_commands.json.
TIDY_SOURCES = git ls-files 'core/*.cpp' 'platform/*.cpp' 'app/*.cpp' 'tests/*.cpp' 'bench/*.cpp'

tidy: setup
	cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DLISTTRIM_BENCH=ON > /dev/null
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DLISTTRIM_FUZZ=ON > /dev/null
	$(TIDY_SOURCES) | xargs -P$(JOBS) -n1 clang-tidy-14 -p build-tidy --quiet
	git ls-files 'fuzz/*.cpp' | xargs -P$(JOBS) -n1 clang-tidy-14 -p build-fuzz --quiet

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

configure: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Only what the program needs, none of the tests.
program: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target listtrim

# Through sudo only when the prefix cannot be written otherwise.
install: program
	$$([ -w "$(DESTDIR)$(PREFIX)" ] || [ "$$(id -u)" -eq 0 ] || echo sudo) \
	  cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: program
	cd $(BUILD_DIR) && cpack -G DEB

# Installs only the packages that are not there yet; does nothing when all are.
setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-bench build-asan build-tsan build-fuzz build-tidy
