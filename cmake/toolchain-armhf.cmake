# Cross build for 32-bit ARM Linux, hard-float; programs and tests run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The cross tool chain's own C library comes first, so that its loader never meets the
# (slightly different) multiarch armhf C library of this machine.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf
    -E LD_LIBRARY_PATH=/usr/arm-linux-gnueabihf/lib)
# The ABI note about argument passing changed in GCC 7.1 concerns only mixing objects built by
# old compilers; everything here is built by one compiler.
add_compile_options(-Wno-psabi)
