# nlohmann_json (Debian's nlohmann-json3-dev), header-only: the package's CMake config in a
# native build.  A cross build (MinGW, arm64) takes the build machine's headers, the same
# for every target, copied into the build tree alone: the package's config would hand the
# cross compiler the build machine's whole /usr/include.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.10 QUIET)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(QUORVEL_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT QUORVEL_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann-json3-dev is missing; scripts/install-build-deps installs it")
  endif()
  file(COPY ${QUORVEL_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json/include)
  add_library(quorvel_nlohmann_json INTERFACE)
  target_include_directories(quorvel_nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/json/include)
  add_library(nlohmann_json::nlohmann_json ALIAS quorvel_nlohmann_json)
endif()
