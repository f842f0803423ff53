# A thin layer over CMake: `make run` builds and starts the program (it needs
# only g++, cmake and make), `make test` builds and runs every test; `make help`
# lists the targets.
MAKEFLAGS += --no-print-directory
BUILD ?= build
WERROR ?= OFF
SANITIZE ?= OFF
SOFT ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_PACKAGES := g++ cmake make
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev libbenchmark-dev libvterm-dev libmpfr-dev pkg-config
PACKAGE_PACKAGES := dpkg-dev file
# What the configuration turns on beyond the program; the targets that need
# more add to it.
OPTIONS :=

.PHONY: all help configure build program run watch test test-deps test-arm test-tsan bench \
  package installed-files install uninstall clean fuzz web test-web

all: build ## the same as make build

# Every target with a `## ` note after its prerequisites, one line each.
help: ## list the targets
	@awk -F':.*## ' '/^[a-z-]+:.*## / { printf "  make %-16s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)

configure: ## configure (BUILD=dir, WERROR=ON, SANITIZE=ON, SOFT=ON)
	cmake -S . -B $(BUILD) -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_SANITIZE=$(SANITIZE) \
	  -DDIGIPAT_SOFT_EXTENDED=$(SOFT) $(OPTIONS)

# Everything the build folder is configured for.
build: configure ## build what the build folder is configured for
	cmake --build $(BUILD) -j $(JOBS)

program: configure ## build the program alone
	cmake --build $(BUILD) -j $(JOBS) --target digipat

# Options for the program: make run ARGS='--rate 50 --view'.
ARGS ?=
run: program ## build and start the program (ARGS='--rate 50 --view')
	$(BUILD)/digipat $(ARGS)

# A run that a class can follow: 20 presentations a second, half a second a
# pass, with the teaching view beside the display.
RATE ?= 20
watch: program ## a run to watch: --rate 20 --view (RATE=n, ARGS=...)
	$(BUILD)/digipat --rate $(RATE) --view $(ARGS)

# The command named in the advice when packages are missing.
NEEDED_BY := make test
test-deps: ## check for the test packages (as root: install them)
	@sh tools/need_packages.sh "$(NEEDED_BY)" $(TEST_PACKAGES)

test: OPTIONS += -DDIGIPAT_TESTS=ON -DDIGIPAT_BENCH=ON
test: test-deps build ## build and run every test (SANITIZE=ON: sanitized)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The 64-bit ARM cross build, its tests run under qemu-user. Needs (as root):
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install -y g++-aarch64-linux-gnu qemu-user googletest libmpfr-dev:arm64 libgmp-dev:arm64
ARM_BUILD ?= build-arm
test-arm: ## cross-build for 64-bit ARM, tests under qemu-user
	cmake -S . -B $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_TESTS=ON
	cmake --build $(ARM_BUILD) -j $(JOBS)
	ctest --test-dir $(ARM_BUILD) --output-on-failure -j $(JOBS)

# The WebAssembly build with Debian's emscripten: $(WEB_BUILD)/digipat.js (with
# digipat.wasm beside it), the program on redirected standard streams under
# node, run as `node --no-experimental-fetch $(WEB_BUILD)/digipat.js`, whose
# tests run under node too; and the page, $(WEB_BUILD)/web/index.html, with
# xterm.js and uPlot from the npm packages of web/. The page needs only the
# packages it ships (`npm ci --omit=dev` from the lock file, when those are not
# all in web/node_modules); the page's tests install the rest, the test
# packages, with a full `npm ci` when any of them is missing. `npm ls` checks
# the installed packages against package.json without the network. Needs
# emscripten and nodejs, with npm (Debian's own package when node's does not
# bring it), and googletest for the tests.
WEB_BUILD ?= build-web
WEB_PACKAGES := cmake make emscripten nodejs
WEB_NEEDED_BY := make web
# What `npm ls` leaves out of its check, and `npm ci` out of the install.
NPM_OMIT := --omit=dev
web: ## the page, build-web/web/index.html, and digipat.js
	@sh tools/need_packages.sh "$(WEB_NEEDED_BY)" $(WEB_PACKAGES)
	@command -v npm >/dev/null 2>&1 || sh tools/need_packages.sh "$(WEB_NEEDED_BY)" npm
	@npm ls --prefix web --all $(NPM_OMIT) >/dev/null 2>&1 || npm ci --prefix web $(NPM_OMIT)
	cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DDIGIPAT_WERROR=$(WERROR) $(OPTIONS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page's tests open the page in headless Chromium, driven by puppeteer-core
# from web/node_modules (PAGE_TESTS=OFF leaves them out).
PAGE_TESTS ?= ON
PAGE_TEST_PACKAGES := $(if $(filter ON,$(PAGE_TESTS)),chromium)

test-web: OPTIONS += -DDIGIPAT_TESTS=ON -DDIGIPAT_PAGE_TESTS=$(PAGE_TESTS)
test-web: WEB_NEEDED_BY := make test-web
test-web: WEB_PACKAGES += googletest $(PAGE_TEST_PACKAGES)
test-web: NPM_OMIT :=
test-web: web ## the web build's tests: node, and the page in Chromium
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

# The tests with threads (key events, the terminal and its keyboard reader)
# under ThreadSanitizer, in a build folder of their own; any report fails.
TSAN_BUILD ?= build-tsan

test-tsan: NEEDED_BY := make test-tsan
test-tsan: test-deps ## the runtime and platform tests under ThreadSanitizer
	cmake -S . -B $(TSAN_BUILD) -DDIGIPAT_WERROR=$(WERROR) -DDIGIPAT_TSAN=ON \
	  -DDIGIPAT_TESTS=ON -DDIGIPAT_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target runtime_tests platform_tests digipat
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L '^(runtime|platform)$$'

bench: OPTIONS += -DDIGIPAT_BENCH=ON
bench: NEEDED_BY := make bench
bench: test-deps configure ## build and run the benchmarks
	cmake --build $(BUILD) -j $(JOBS) --target digipat_bench
	$(BUILD)/bench/digipat_bench

# The program with what it installs beside it: its man page, licence and changelog.
installed-files: configure ## the program and the files installed beside it
	cmake --build $(BUILD) -j $(JOBS) --target digipat digipat_docs

# A Debian package of the program and its man page, in $(BUILD)/: a hardened
# build, never a sanitized one.
ifeq ($(SANITIZE),OFF)
package: installed-files ## a Debian package in the build folder
	@sh tools/need_packages.sh "make package" $(PACKAGE_PACKAGES)
	cd $(BUILD) && cpack -G DEB
else
package:
	@echo "make package: a package is never built with SANITIZE=$(SANITIZE)" >&2; exit 1
endif

# The program goes in stripped, as the package has it.
install: installed-files ## install the program (stripped) and its man page
	cmake --install $(BUILD) --strip

uninstall: ## remove what make install put in place
	cmake --build $(BUILD) --target uninstall

clean: ## remove the build folder
	rm -rf $(BUILD)

FUZZ_SECONDS ?= 30

fuzz: ## each fuzz target for FUZZ_SECONDS (30), with clang
	bash fuzz/run_fuzzers.sh $(FUZZ_SECONDS)
