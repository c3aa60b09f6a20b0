# The two commands of the README:
#   make run    install what is missing, build, and start LumaCrest
#   make test   install what is missing, build everything, and run every test
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps deps-test configure build build-all run test test-native test-pages bench clean

deps:
	./scripts/install-deps.sh build

deps-test:
	./scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# Builds only: leaves the executable at build/lumacrest.
build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target lumacrest

run: deps build
	./$(BUILD_DIR)/lumacrest

build-all: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: deps-test build-all
	./scripts/run-tests.sh $(BUILD_DIR)

bench: deps-test build-all
	./scripts/run-benchmarks.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) out
