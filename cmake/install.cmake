# What `cmake --install` puts where, and the packages CPack makes of it: a Debian package
# (`cpack -G DEB` in a POSIX build folder) and a zip (`cpack -G ZIP` in the Windows one).
# Only the programs, their manual pages and their papers are installed: tests and
# benchmarks never are.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(QUORVEL_PACKAGE_CONTACT "The Quorvel developers <developers@quorvel.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

if(WIN32)
  # The archive holds quorvel.exe at its top, beside a text on how to run it.
  install(TARGETS quorvel RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
else()
  install(TARGETS quorvel quorvel-cmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Manual pages and the changelog go in compressed the way Debian wants them: gzip -9n,
  # which leaves out the name and the time, so every build makes the same bytes.
  find_program(GZIP gzip)
  set(compressed_files)
  # quorvel_install_doc(SOURCE DESTINATION): SOURCE (under the source tree) into the
  # folder DESTINATION, gzip-compressed when gzip is there.
  function(quorvel_install_doc source destination)
    get_filename_component(name ${source} NAME)
    if(NOT GZIP)
      install(FILES ${PROJECT_SOURCE_DIR}/${source} DESTINATION ${destination})
      return()
    endif()
    set(copy ${PROJECT_BINARY_DIR}/doc/${source})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
      COMMAND ${GZIP} -9nf ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    install(FILES ${copy}.gz DESTINATION ${destination})
    set(compressed_files ${compressed_files} ${copy}.gz PARENT_SCOPE)
  endfunction()

  quorvel_install_doc(man/quorvel.1 ${CMAKE_INSTALL_MANDIR}/man1)
  quorvel_install_doc(man/quorvel-cmd.1 ${CMAKE_INSTALL_MANDIR}/man1)
  quorvel_install_doc(man/zh_CN/quorvel.1 ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
  quorvel_install_doc(man/zh_CN/quorvel-cmd.1 ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
  # A package without a Debian revision is native: its changelog is changelog.gz.
  quorvel_install_doc(packaging/debian/changelog ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(compressed_files)
    add_custom_target(quorvel_docs ALL DEPENDS ${compressed_files})
  endif()
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console CPU benchmark with a Simplified Chinese text interface")
# The long description, its lines as Debian shows them.
set(CPACK_PACKAGE_DESCRIPTION [[
Quorvel shows a banner, a few lines of the machine's system information and
a menu of three items. Its test runs a fixed integer workload ten times,
times each run with the local time of day, divides the average by the number
of processor cores that the user has declared, and turns the result into a
score, a bar and one of 7 grades, which it can save to a result file.

Every text is Simplified Chinese; on a terminal whose locale is not a GB one
it is shown as UTF-8. The package also holds quorvel-cmd, which stands in
for the Windows command interpreter the program was written for.

Licence: MIT (see /usr/share/doc/quorvel/copyright).]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
