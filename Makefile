# Quick start: `make run` and `make test`. Each installs what the build needs first.
SANITIZE ?= 0
BUILD := build
ifeq ($(SANITIZE),1)
BUILD := build-san
endif
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONARO_SANITIZE=$(SANITIZE)

.PHONY: setup configure build run test bench clean format install uninstall

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/sonaro

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-bench.sh build-bench

# PREFIX=~/.local installs for this user alone. The installed program is a Release build of its
# own (build-release/), stripped of its symbols. The desktop's caches of file types, applications
# and icons are brought up to date where their tools are present; with DESTDIR (a package being
# built) nothing outside DESTDIR is touched: the package runs the caches when it is installed.
# `make uninstall` removes what the last install put in place and updates the caches again.
PREFIX ?= /usr/local
DESTDIR ?=
RELEASE := build-release
INSTALL_PREFIX = $(abspath $(patsubst ~%,$(HOME)%,$(PREFIX)))
install: setup
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(INSTALL_PREFIX)" --strip
	@if [ -z "$(DESTDIR)" ]; then bash scripts/desktop-caches.sh "$(INSTALL_PREFIX)"; fi

uninstall:
	@bash scripts/uninstall.sh $(RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-san build-bench build-release
