# quorvel_hardening: the hardening a Debian build applies (dpkg-buildflags), for the code
# of the two programs: fortified C library calls, a stack protector, a read-only
# relocation table bound at start, and position-independent executables.  ELF only; not
# with the sanitizers, whose checks overlap the fortified calls.  Test code goes without:
# GCC 12's fortified string copies warn about buffers that are large enough.
# -DQUORVEL_HARDEN=OFF builds without it.
add_library(quorvel_hardening INTERFACE)
if(NOT QUORVEL_HARDEN OR QUORVEL_SANITIZE OR WIN32 OR APPLE)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The C library's fortified calls need an optimised build type.  A compiler that
# defines _FORTIFY_SOURCE itself would warn about a second definition.
target_compile_options(quorvel_hardening INTERFACE
  $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
  -fstack-protector-strong)
target_link_options(quorvel_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
