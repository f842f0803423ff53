# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# test binaries run under qemu-user through CTest's emulator setting.
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(DIGIPAT_TARGET_ROOT /usr/aarch64-linux-gnu)
# The second root finds Debian multiarch packages of the target (libmpfr-dev:arm64).
set(CMAKE_FIND_ROOT_PATH ${DIGIPAT_TARGET_ROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${DIGIPAT_TARGET_ROOT})
