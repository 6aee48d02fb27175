# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu tool chain, against
# the arm64 packages installed beside the machine's own (multiarch: libc6:arm64 with its
# GBK converter, libvterm-dev:arm64, libbenchmark-dev:arm64).  Built
# programs run under qemu-user: through binfmt_misc where the kernel has it registered for
# aarch64, otherwise through CMAKE_CROSSCOMPILING_EMULATOR.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUORVEL_TARGET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUORVEL_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_TARGET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVEL_TARGET})

# Libraries come from /usr/lib/aarch64-linux-gnu, headers from /usr/include; tools
# (iconv, gzip) are the machine's own.  pkg-config reads the arm64 packages' files only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUORVEL_TARGET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The package's architecture, as dpkg names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

set(QUORVEL_BINFMT_STATE "")
if(EXISTS /proc/sys/fs/binfmt_misc/qemu-aarch64)
  file(STRINGS /proc/sys/fs/binfmt_misc/qemu-aarch64 QUORVEL_BINFMT_STATE LIMIT_COUNT 1)
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT QUORVEL_BINFMT_STATE STREQUAL "enabled")
  find_program(QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
  if(QEMU_AARCH64)
    # The arm64 loader and libraries are the multiarch ones under /.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /)
  endif()
endif()
