# The Debian packages that cpack builds, each from one install component, each
# passing lintian: a machine-readable copyright file and a compressed changelog
# in its doc folder, compressed man pages, a wrapped description, the maintainer
# from VORTEL_PACKAGE_MAINTAINER and dependencies found by dpkg-shlibdeps.
#
# Declare a package with vortel_debian_package() before include(CPack), in the
# top-level scope (packaging/vortel.cmake does both), and install its files with
# COMPONENT <component>. Files installed without a component belong to "vortel".

set(VORTEL_PACKAGE_MAINTAINER "vortel developers <vortel@example.org>"
    CACHE STRING "Maintainer field of the Debian packages and their changelogs")
# The date of the release in the changelogs, fixed like the banner's build date.
set(VORTEL_PACKAGE_DATE "Sun, 13 Dec 2026 00:00:00 +0000"
    CACHE STRING "Date of the release in the Debian changelogs (RFC 5322)")

find_program(VORTEL_GZIP gzip REQUIRED)

# Wraps a paragraph of plain text into lines of at most `width` characters.
function(vortel_wrap_text text width output)
    string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
    set(result "")
    set(line "")
    foreach(word IN LISTS words)
        if(word STREQUAL "")
            continue()
        endif()
        string(LENGTH "${line} ${word}" length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER width)
            string(APPEND result "${line}\n")
            set(line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${output} "${result}${line}" PARENT_SCOPE)
endfunction()

# Installs `files` compressed the way Debian wants them (gzip -9n: no name, no
# time stamp) into `destination` for `component`.
function(vortel_install_gzipped component destination)
    set(outputs "")
    foreach(file IN LISTS ARGN)
        get_filename_component(name "${file}" NAME)
        set(output "${CMAKE_BINARY_DIR}/packaging/${component}/${name}.gz")
        add_custom_command(OUTPUT "${output}"
            COMMAND ${VORTEL_GZIP} -9nc "${file}" > "${output}"
            DEPENDS "${file}"
            VERBATIM)
        list(APPEND outputs "${output}")
    endforeach()
    string(MD5 key "${component}${destination}${ARGN}")
    string(SUBSTRING "${key}" 0 8 key)
    add_custom_target(gzipped_${component}_${key} ALL DEPENDS ${outputs})
    # "cmake --install" after building only the kit must find them too.
    set_property(GLOBAL APPEND PROPERTY VORTEL_INSTALLED_GENERATED_TARGETS gzipped_${component}_${key})
    install(FILES ${outputs} DESTINATION "${destination}" COMPONENT "${component}")
endfunction()

# vortel_debian_package(<component> <package>
#     SUMMARY <one line> DESCRIPTION <paragraph>... [SECTION <section>]
#     [MAN_PAGES <file>...])
# Makes the install component a package of its own name, with the files every
# Debian package needs. Each DESCRIPTION argument is one paragraph.
function(vortel_debian_package component package)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "SUMMARY;SECTION" "DESCRIPTION;MAN_PAGES")
    string(TOUPPER "${component}" key)
    set(doc_dir "share/doc/${package}")
    set(staging "${CMAKE_BINARY_DIR}/packaging/${component}")

    set(description "${arg_SUMMARY}")
    set(separator "")
    foreach(paragraph IN LISTS arg_DESCRIPTION)
        vortel_wrap_text("${paragraph}" 79 wrapped)
        string(APPEND description "\n${separator}${wrapped}")
        set(separator "\n")
    endforeach()

    set(VORTEL_PACKAGE_NAME "${package}")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${staging}/copyright" @ONLY)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${staging}/changelog" @ONLY)
    install(FILES "${staging}/copyright" DESTINATION "${doc_dir}" COMPONENT "${component}")
    vortel_install_gzipped("${component}" "${doc_dir}" "${staging}/changelog")
    if(arg_MAN_PAGES)
        vortel_install_gzipped("${component}" share/man/man1 ${arg_MAN_PAGES})
    endif()

    if(NOT arg_SECTION)
        set(arg_SECTION devel)
    endif()
    set(CPACK_DEBIAN_${key}_PACKAGE_NAME "${package}" PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_DESCRIPTION "${description}" PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_PACKAGE_SECTION "${arg_SECTION}" PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_PACKAGE_SHLIBDEPS ON PARENT_SCOPE)
    set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} "${component}" PARENT_SCOPE)
endfunction()
