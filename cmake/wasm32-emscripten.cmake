# The WebAssembly build with Debian's emscripten, on top of its own platform
# file; the test binaries and the program run under node.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake
#
# Set before the platform file, which keeps what is already defined:
# - the runner: node 20 refuses the --experimental-wasm-threads of emcmake, and
#   its fetch makes the generated loader fail with "Failed to parse URL";
# - the link step runs emscripten's JavaScript tools, which need Debian's acorn
#   module when node is not Debian's own.
find_program(DIGIPAT_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DIGIPAT_NODE} --no-experimental-fetch CACHE STRING
    "The runner of the built programs" FORCE)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs CACHE STRING
    "Runs the link step" FORCE)

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The program throws its run-time errors, so both steps take -fexceptions.
# WebAssembly has no 64 x 64 -> 128-bit multiply: its 128-bit integers are
# calls into the compiler's library, slower than the extended type's own steps
# from 64-bit halves. The optimiser of the link step would put every function
# with one caller into it, the trainer's loop nests too, which are kept apart
# so that each has the registers to itself; it inlines only small ones here.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -DDIGIPAT_SOFT_EXTENDED_PORTABLE")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sBINARYEN_EXTRA_PASSES=one-caller-inline-max-function-size=100")
# No x87 long double here: the arithmetic is the software format's.
set(DIGIPAT_SOFT_EXTENDED ON CACHE BOOL "The software extended type" FORCE)
# Stack protection, fortification and RELRO are for native programs.
set(DIGIPAT_HARDEN OFF CACHE BOOL "No native hardening in WebAssembly" FORCE)
