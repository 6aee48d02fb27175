# Cross build for a Debian architecture with Debian's GNU tool chain for it, e.g.
#   -DQUORVEL_DEBIAN_ARCH=armhf -DQUORVEL_TARGET=arm-linux-gnueabihf
# (the linux-arm64, linux-armhf and linux-s390x presets set both).  The architecture's
# libraries (libc6 with its GBK converter, libvterm-dev, libbenchmark-dev) come from one of
# two places:
#  - installed beside the machine's own (multiarch: libvterm-dev:armhf ...), the default;
#  - QUORVEL_SYSROOT, a folder holding them unpacked from Debian's packages where they
#    cannot be installed beside the machine's own (scripts/cross-sysroot makes it).
# Built programs run under qemu-user: through binfmt_misc where the kernel has it registered
# for the architecture, otherwise through CMAKE_CROSSCOMPILING_EMULATOR.  With a sysroot,
# qemu-user finds the architecture's loader and libraries there through QEMU_LD_PREFIX,
# which the presets set for the build and its tests.

# Read again for every compiler check, where only these reach it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_DEBIAN_ARCH QUORVEL_TARGET
     QUORVEL_SYSROOT)

if(NOT QUORVEL_DEBIAN_ARCH OR NOT QUORVEL_TARGET)
  message(FATAL_ERROR "A cross build names the Debian architecture and its GNU triplet: "
    "-DQUORVEL_DEBIAN_ARCH=armhf -DQUORVEL_TARGET=arm-linux-gnueabihf (or a linux-* preset)")
endif()

# The processor as CMake and qemu name it.
set(quorvel_processors arm64 aarch64 armhf arm s390x s390x)
list(FIND quorvel_processors ${QUORVEL_DEBIAN_ARCH} quorvel_index)
if(quorvel_index LESS 0)
  message(FATAL_ERROR "No cross build for the Debian architecture ${QUORVEL_DEBIAN_ARCH}")
endif()
math(EXPR quorvel_index "${quorvel_index} + 1")
list(GET quorvel_processors ${quorvel_index} quorvel_processor)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quorvel_processor})
set(CMAKE_C_COMPILER ${QUORVEL_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_TARGET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVEL_TARGET})

# Tools (iconv, gzip) are the machine's own.  pkg-config reads the architecture's
# packages' files only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_PATH} "")
if(QUORVEL_SYSROOT)
  if(NOT EXISTS ${QUORVEL_SYSROOT}/usr/lib/${QUORVEL_TARGET})
    message(FATAL_ERROR "${QUORVEL_SYSROOT} holds no ${QUORVEL_DEBIAN_ARCH} libraries: "
      "make it with scripts/cross-sysroot ${QUORVEL_DEBIAN_ARCH} ${QUORVEL_SYSROOT}")
  endif()
  # The C library and the C++ one to build against are the tool chain's own; the rest
  # come from the sysroot, searched before the machine's own folders.
  set(CMAKE_FIND_ROOT_PATH ${QUORVEL_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${QUORVEL_SYSROOT})
  set(ENV{PKG_CONFIG_LIBDIR}
      ${QUORVEL_SYSROOT}/usr/lib/${QUORVEL_TARGET}/pkgconfig:${QUORVEL_SYSROOT}/usr/share/pkgconfig)
  set(quorvel_loader_prefix ${QUORVEL_SYSROOT})
else()
  # Libraries come from /usr/lib/<triplet>, headers from /usr/include.
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUORVEL_TARGET}/pkgconfig:/usr/share/pkgconfig)
  set(quorvel_loader_prefix /)
endif()

# The package's architecture, as dpkg names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVEL_DEBIAN_ARCH})

set(QUORVEL_BINFMT_STATE "")
if(EXISTS /proc/sys/fs/binfmt_misc/qemu-${quorvel_processor})
  file(STRINGS /proc/sys/fs/binfmt_misc/qemu-${quorvel_processor} QUORVEL_BINFMT_STATE
       LIMIT_COUNT 1)
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT QUORVEL_BINFMT_STATE STREQUAL "enabled")
  find_program(QUORVEL_QEMU NAMES qemu-${quorvel_processor}-static qemu-${quorvel_processor})
  if(QUORVEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU} -L ${quorvel_loader_prefix})
  endif()
endif()
