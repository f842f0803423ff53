# A thin layer over CMake: `make run` builds and starts the program,
# `make test` builds and runs every test.
BUILD ?= build
WERROR ?= OFF
SANITIZE ?= OFF
SOFT ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_PACKAGES := cmake g++ make libgtest-dev libbenchmark-dev libvterm-dev libmpfr-dev pkg-config

.PHONY: all configure build run test test-deps test-arm test-tsan bench package install clean fuzz

all: build

configure:
	cmake -S . -B $(BUILD) -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_SANITIZE=$(SANITIZE) \
	  -DDIGIPAT_SOFT_EXTENDED=$(SOFT)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/digipat

test-deps:
	@missing=""; for p in $(TEST_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get install -y --no-install-recommends $$missing || \
	      { apt-get update && apt-get install -y --no-install-recommends $$missing; }; \
	  else \
	    echo "missing test packages; install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

test: test-deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The 64-bit ARM cross build, its tests run under qemu-user. Needs (as root):
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install g++-aarch64-linux-gnu qemu-user googletest libmpfr-dev:arm64 libgmp-dev:arm64
ARM_BUILD ?= build-arm
test-arm:
	cmake -S . -B $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DDIGIPAT_WERROR=$(WERROR)
	cmake --build $(ARM_BUILD) -j $(JOBS)
	ctest --test-dir $(ARM_BUILD) --output-on-failure -j $(JOBS)

# The tests with threads (key events, the terminal and its keyboard reader)
# under ThreadSanitizer, in a build folder of their own; any report fails.
TSAN_BUILD ?= build-tsan

test-tsan: test-deps
	cmake -S . -B $(TSAN_BUILD) -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_TSAN=ON -DDIGIPAT_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target runtime_tests platform_tests digipat
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L '^(runtime|platform)$$'

bench: build
	./$(BUILD)/bench/digipat_bench

# A Debian package of the program and its man page, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)

FUZZ_SECONDS ?= 30

fuzz:
	bash fuzz/run_fuzzers.sh $(FUZZ_SECONDS)
