# The two everyday commands:  make run [FILE=path]   and   make test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench install uninstall screenshot clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open the window on (DISPLAY is not set)." >&2; \
	  echo "Run it in a terminal of your desktop session." >&2; exit 1; \
	elif [ -n "$$DISPLAY" ] && ! xdpyinfo >/dev/null 2>&1; then \
	  echo "make run: cannot open the display $$DISPLAY." >&2; \
	  echo "Run it as the user of the desktop session (the X server may refuse other users, root too)." >&2; exit 1; \
	fi
	$(BUILD)/tispad $(if $(FILE),"$(FILE)")

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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
