# SPDX-License-Identifier: MIT
# The two everyday commands:  make run [FILE=path]   and   make test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench install uninstall screenshot clean fuzz sanitize

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# FILE reaches the program as one argument, exactly as given: unexpanded by make,
# single-quoted for the shell (a quote in it as '\'').
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open the window on (DISPLAY is not set)." >&2; \
	  echo "Run it in a terminal of your desktop session." >&2; exit 1; \
	elif [ -n "$$DISPLAY" ] && ! xdpyinfo >/dev/null 2>&1; then \
	  echo "make run: cannot open the display $$DISPLAY." >&2; \
	  echo "Run it as the user of the desktop session (the X server may refuse other users, root too)." >&2; exit 1; \
	fi
	$(BUILD)/tispad $(if $(value FILE),'$(subst ','\'',$(value FILE))')

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole test suite once more, built with the address and undefined-behaviour
# sanitizers in their own build folder. Leaks of system libraries are suppressed.
SANITIZE_BUILD ?= build-sanitize
sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTISPAD_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Fuzz targets (fuzz/), built by clang with libFuzzer in their own build folder, each
# run for FUZZ_SECONDS, side by side.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DTISPAD_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD) --target bench

# Installing needs only the build packages (scripts/setup.sh --build): a build folder
# made here has no tests; one that make build made is used as it is.
PREFIX ?= /usr/local
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last install put in place, and the folders it made.
uninstall:
	cmake -DRECORDS=$(BUILD)/installed -DPREFIX=$(PREFIX) -P cmake/uninstall.cmake

screenshot: build
	bash scripts/screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD)
