# Quick start: `make run` and `make test`. Each installs what the build needs first.
SANITIZE ?= 0
BUILD := build
ifeq ($(SANITIZE),1)
BUILD := build-san
endif
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONARO_SANITIZE=$(SANITIZE)

.PHONY: setup configure build run test bench clean format install

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

# The test programs' moc step is made to look at their files again: a test file new to an existing
# build folder would otherwise miss the moc output it includes. It costs under a second.
build: configure
	@rm -f $(BUILD)/tests/*_autogen/timestamp
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/sonaro

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-bench.sh build-bench

# PREFIX=~/.local installs for this user alone. The desktop's caches of file types and
# applications are brought up to date where their tools are present.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	if command -v update-mime-database >/dev/null; then update-mime-database $(PREFIX)/share/mime; fi
	if command -v update-desktop-database >/dev/null; then update-desktop-database $(PREFIX)/share/applications; fi

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-san build-bench
