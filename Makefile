# Quick start: `make run` and `make test`. Each first installs (or, away from Debian and Ubuntu,
# checks) what it needs.
SANITIZE ?= 0
# WERROR=1 makes every compiler warning an error, as in CI; without it warnings are shown and the
# build goes on. Each build folder takes the value given now, so leaving it out turns it off again.
WERROR ?= 0
BUILD := build
ifeq ($(SANITIZE),1)
BUILD := build-san
endif
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONARO_SANITIZE=$(SANITIZE) -DSONARO_WERROR=$(WERROR)
# `make run` builds the program alone (with the network module it opens). In a new build folder it
# also leaves the tests out of the configuration, so that it needs nothing that only they need;
# once `make test` has turned them on they stay on, and `make run` still builds only the program.
RUN_FLAGS := $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DSONARO_TESTS=OFF)

.PHONY: setup configure build run test bench clean format install uninstall

setup:
	@bash scripts/setup.sh

configure:
	@bash scripts/setup.sh test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DSONARO_TESTS=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run:
	@bash scripts/setup.sh run
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(RUN_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target sonaro
	./$(BUILD)/sonaro

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

# The benchmarks alone, without the tests.
bench:
	@bash scripts/setup.sh bench
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_BENCH=ON -DSONARO_TESTS=OFF \
	  -DSONARO_WERROR=$(WERROR) >/dev/null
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
install:
	@bash scripts/setup.sh install
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_TESTS=OFF -DSONARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(INSTALL_PREFIX)" --strip
	@if [ -z "$(DESTDIR)" ]; then bash scripts/desktop-caches.sh "$(INSTALL_PREFIX)"; fi

uninstall:
	@bash scripts/uninstall.sh $(RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-san build-bench build-release
