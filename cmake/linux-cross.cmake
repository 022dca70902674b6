# Builds for Linux on another processor (KESTRAND_CROSS_PROCESSOR: aarch64, s390x) with
# Debian's cross compiler; here the programs and their tests run under qemu-user, with the
# target's libraries from Debian's cross packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KESTRAND_CROSS_PROCESSOR})
set(triple ${KESTRAND_CROSS_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc) # GoogleTest asks for C too
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CTest runs the tests, and lists them, through qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${KESTRAND_CROSS_PROCESSOR} -L /usr/${triple})
