# Installation of the kit for users, its Debian package, and the tests of both and
# of the user documentation. Included once from the top-level CMakeLists.txt.
#
# Layout below the prefix (/usr/local for "cmake --install", /usr in the package):
#   bin/vortel            a small script that starts lib/vortel/vortel
#   bin/tarnwick          the checksum tool
#   lib/vortel/vortel     the assembler
#   lib/vortel/header     the N64 boot header, where vortel looks for it: beside
#                         the program it was started as
#   share/man/man1/       vortel.1, tarnwick.1
#   share/doc/vortel/     README.md, language.md, diagnostics.md
# The programs are installed by assembler/ and checksum_tool/.

set(VORTEL_DOC_DIR share/doc/vortel)

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/vortel.1 ${PROJECT_SOURCE_DIR}/docs/man/tarnwick.1
        DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/language.md
              ${PROJECT_SOURCE_DIR}/docs/diagnostics.md
        DESTINATION ${VORTEL_DOC_DIR})
# The boot header is installed beside the real program by boot/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vortel developers")
set(CPACK_PACKAGE_CONTACT "the vortel developers <vortel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "N64 cross assembler (MIPS R4300i) and ROM checksum tool")
set(CPACK_PACKAGE_DESCRIPTION
    "vortel assembles MIPS R4300i source into a binary or a complete Nintendo 64 ROM image\n\
with its boot header and checksum; tarnwick recomputes the boot checksum of a ROM image.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(VORTEL_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    foreach(document README.md docs/language.md docs/diagnostics.md)
        add_test(NAME docs/examples/${document}
            COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/check_examples.py
                    --bin ${CMAKE_BINARY_DIR}/bin ${PROJECT_SOURCE_DIR}/${document})
    endforeach()
    add_test(NAME docs/man-pages
        COMMAND ${PROJECT_SOURCE_DIR}/tests/docs/check_man_pages.sh
                ${PROJECT_SOURCE_DIR}/docs/man/vortel.1 ${PROJECT_SOURCE_DIR}/docs/man/tarnwick.1)
    add_test(NAME install/package
        COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh
                ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
    # The install test builds a package from the whole build tree.
    set_tests_properties(install/package PROPERTIES TIMEOUT 600)
endif()
