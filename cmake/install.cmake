# What `cmake --install` puts where, and the packages CPack makes of it: a Debian package
# (`cpack -G DEB` in a POSIX build folder) and a zip (`cpack -G ZIP` in the Windows one).
# Only the programs, their manual pages and their papers are installed: tests and
# benchmarks never are.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The date of this version, for the manual pages: that of the newest changelog entry
# ("Sat, 12 Dec 2026 ..." becomes 2026-12-12), so that every build writes the same pages.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "no date in the first entry of packaging/debian/changelog")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
set(day ${CMAKE_MATCH_1})
string(LENGTH "${day}" day_digits)
string(LENGTH "${month}" month_digits)
if(day_digits EQUAL 1)
  set(day 0${day})
endif()
if(month_digits EQUAL 1)
  set(month 0${month})
endif()
set(QUORVEL_DATE ${CMAKE_MATCH_3}-${month}-${day})

set(QUORVEL_PACKAGE_CONTACT "The Quorvel developers <developers@quorvel.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

if(WIN32)
  # The archive holds quorvel.exe at its top, beside a text on how to run it.
  install(TARGETS quorvel RUNTIME DESTINATION .)
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  # The JSON Schema of the results that --json writes.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/result.schema.json DESTINATION .)
else()
  install(TARGETS quorvel quorvel-cmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (CPack's, `cmake --install --strip`) also drops the compilers'
  # version notes, which `strip` keeps.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program quorvel quorvel-cmd)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section .comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()")
  endif()

  # Manual pages and the changelog, their version and date put in, go in compressed the way
  # Debian wants them: gzip -9n, which leaves out the name and the time, so every build
  # makes the same bytes.
  find_program(GZIP gzip)
  set(compressed_files)
  # quorvel_install_doc(SOURCE DESTINATION): SOURCE (under the source tree), with
  # @PROJECT_VERSION@ and @QUORVEL_DATE@ put in, into the folder DESTINATION,
  # gzip-compressed when gzip is there.
  function(quorvel_install_doc source destination)
    set(copy ${PROJECT_BINARY_DIR}/doc/${source})
    configure_file(${PROJECT_SOURCE_DIR}/${source} ${copy} @ONLY)
    if(NOT GZIP)
      install(FILES ${copy} DESTINATION ${destination})
      return()
    endif()
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${GZIP} -9nkf ${copy}
      DEPENDS ${copy}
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
  # The JSON Schema of the results that --json writes, left uncompressed for the tools that
  # validate against it.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/result.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
if(QUORVEL_SYSROOT)
  # A cross build against unpacked libraries (cmake/debian-cross.cmake): dpkg-shlibdeps
  # finds them there, and their packages' symbols and shlibs files in its DEBIAN folder.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
      ${QUORVEL_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
      ${QUORVEL_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
