# What `make install` puts beside the program, `make uninstall`, and the Debian
# package of `make package`.

# The man page and the changelog go in compressed as Debian has them: gzip -9n
# stores neither the file name nor a time, so every build gives the same bytes.
set(digipat_doc_build ${CMAKE_BINARY_DIR}/docs)
set(digipat_compressed)
foreach(doc digipat.1 changelog)
  set(compressed ${digipat_doc_build}/${doc}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/docs/${doc} -DOUTPUT=${compressed}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${doc} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing docs/${doc}")
  list(APPEND digipat_compressed ${compressed})
endforeach()
add_custom_target(digipat_docs ALL DEPENDS ${digipat_compressed})

install(FILES ${digipat_doc_build}/digipat.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${digipat_doc_build}/changelog.gz ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Removes every file that the last `make install` from this folder put in place.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME digipat)
set(CPACK_PACKAGE_VENDOR "the digipat developers")
set(CPACK_PACKAGE_CONTACT "the digipat developers <maintainers@digipat.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "trains a small neural network to recognise digit glyphs")
set(CPACK_PACKAGE_DESCRIPTION
    "digipat asks for a random seed, fills the weights of a small feed-forward
network (21 inputs, 21 hidden units, 10 outputs) from its own generator and
trains it by back-propagation to recognise the ten decimal digits drawn on a
grid of 4 by 5 pixels. Each of the 10,000 presentations is shown on an 80 by
25 character screen in the terminal: every output neuron's activation beside
its target, the pass number and the character number. The same seed always
gives the same run, down to the last printed decimal.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps: versioned Depends on the C, C++ and terminfo libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_package.cmake)
include(CPack)
