# A thin layer over CMake: `make run` builds and starts the program,
# `make test` builds and runs every test.
BUILD ?= build
WERROR ?= OFF
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_PACKAGES := cmake g++ make libgtest-dev libbenchmark-dev libvterm-dev pkg-config

.PHONY: all configure build run test test-deps bench package install clean fuzz

all: build

configure:
	cmake -S . -B $(BUILD) -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_SANITIZE=$(SANITIZE)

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
