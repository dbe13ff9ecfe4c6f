# Installation of the kit for users, its Debian package, and the tests of both and
# of the user documentation. Included once from the top-level CMakeLists.txt.
#
# Layout below the prefix (/usr/local for "cmake --install", /usr in the package):
#   bin/vortel            the assembler
#   bin/vortel-lint       the linter, beside vortel so it finds what vortel finds
#   bin/vortel-lsp        the language server, beside vortel for the same reason
#   bin/tarnwick          the checksum tool
#   share/vortel/header   the N64 boot header: with no "header" beside the real
#                         program, vortel looks in ../share/vortel/ from there
#   share/man/man1/       vortel.1.gz, vortel-lint.1.gz, vortel-lsp.1.gz, tarnwick.1.gz
#   share/doc/vortel/     README.md, language.md, diagnostics.md, copyright, changelog.gz
# The programs are installed by assembler/, lint/, lsp/ and checksum_tool/.
#
# Where the mupen64plus core is installed, the package vortel-n64shot (component
# n64shot) holds the emulator runner on its own, with no part of the assembler
# (it recommends the RSP plugin mupen64plus-rsp-z64, which it loads if present):
#   bin/n64shot, share/man/man1/n64shot.1.gz,
#   share/doc/vortel-n64shot/     copyright, changelog.gz

set(VORTEL_DOC_DIR share/doc/vortel)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/language.md
              ${PROJECT_SOURCE_DIR}/docs/diagnostics.md
        DESTINATION ${VORTEL_DOC_DIR})
# The boot header is installed in the data directory by boot/.

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)

# Every package of the kit, one call each; its files are installed with its component.
vortel_debian_package(vortel vortel
    SUMMARY "N64 cross assembler (MIPS R4300i) and ROM checksum tool"
    DESCRIPTION
        "vortel assembles MIPS R4300i source into a flat binary or a complete Nintendo 64
         ROM image with its boot header and boot checksum, and can send the image to a
         V64jr backup unit over the parallel port."
        "vortel-lint reads a source as vortel does and reports the statements that vortel
         accepts but most likely assembles into something not meant, in the format that
         editors read."
        "vortel-lsp is a language server (Language Server Protocol 3.17 on standard
         input and output) that gives editors vortel's and vortel-lint's messages as
         they type, definitions, references, renaming, hover, completion and the
         address and words each line assembles to."
        "tarnwick detects the byte order of a ROM image and recomputes and writes its
         boot checksum."
    MAN_PAGES ${PROJECT_SOURCE_DIR}/docs/man/vortel.1 ${PROJECT_SOURCE_DIR}/docs/man/vortel-lint.1
              ${PROJECT_SOURCE_DIR}/docs/man/vortel-lsp.1 ${PROJECT_SOURCE_DIR}/docs/man/tarnwick.1)
if(TARGET n64shot)
    vortel_debian_package(n64shot vortel-n64shot
        SUMMARY "headless Nintendo 64 ROM runner for tests"
        DESCRIPTION
            "n64shot boots a Nintendo 64 ROM image in the mupen64plus emulator core,
             without a window or sound, and runs it until it idles or for a given number
             of frames or instructions. It checks bytes of the console's memory against
             expected values, dumps memory and the CPU registers, and writes the screen
             as a PNG file, so that a build can test a ROM image."
            "It is part of the vortel N64 development kit and needs none of its other
             programs."
        MAN_PAGES ${PROJECT_SOURCE_DIR}/docs/man/n64shot.1)
    # The RSP plugin runs microcode; n64shot runs without it (--rsp=none).
    set(CPACK_DEBIAN_N64SHOT_PACKAGE_RECOMMENDS mupen64plus-rsp-z64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vortel developers")
set(CPACK_PACKAGE_CONTACT "${VORTEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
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
                ${PROJECT_SOURCE_DIR}/docs/man/vortel.1 ${PROJECT_SOURCE_DIR}/docs/man/vortel-lint.1
                ${PROJECT_SOURCE_DIR}/docs/man/vortel-lsp.1 ${PROJECT_SOURCE_DIR}/docs/man/tarnwick.1
                ${PROJECT_SOURCE_DIR}/docs/man/n64shot.1)
    add_test(NAME install/package
        COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh
                ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
    add_test(NAME install/lintian
        COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_packages.sh ${CMAKE_BINARY_DIR})
    # Both build packages from the whole build tree.
    set_tests_properties(install/package install/lintian PROPERTIES TIMEOUT 600)
    # The quick start's build of the kit alone, in a build directory of its own
    # made with this one's compiler, then "cmake --install" from it.
    set(kit_build_arguments -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    if(CMAKE_CXX_COMPILER_LAUNCHER)
        list(APPEND kit_build_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
    endif()
    add_test(NAME install/kit
        COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_kit_install.sh ${PROJECT_SOURCE_DIR}
                ${kit_build_arguments})
    set_tests_properties(install/kit PROPERTIES TIMEOUT 2400)
endif()
