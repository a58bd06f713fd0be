# The program as a desktop application: its icon, the registration of its orvo-velm://
# link handler at install time, and its Debian package (cpack -G DEB, or scripts/package.sh).
# The program itself and its .desktop file are installed by the top-level CMakeLists.txt.

if (VELM_CORE_ONLY OR NOT TARGET orvo-velm OR NOT TARGET velm-app-icon)
    return()
endif()

set (VELM_PACKAGE_MAINTAINER "Orvonic <packages@orvonic.example>" CACHE STRING
    "The Debian package's maintainer: a name and an e-mail address in angle brackets")

# The icon, drawn from the maker's disc at build time, in the hicolor theme's layout.
set (velm_icon_sizes 16 22 24 32 48 64 128 256 512)
set (velm_icon_folder "${CMAKE_BINARY_DIR}/icons/hicolor")
set (velm_icon_files)
foreach (size IN LISTS velm_icon_sizes)
    list (APPEND velm_icon_files "${velm_icon_folder}/${size}x${size}/apps/orvo-velm.png")
endforeach()
add_custom_command (OUTPUT ${velm_icon_files}
    COMMAND velm-app-icon "${velm_icon_folder}" ${velm_icon_sizes}
    DEPENDS velm-app-icon
    COMMENT "Drawing the program's icons"
    VERBATIM)

# Debian keeps change logs and manual pages gzipped at the highest level, without a time stamp.
file (MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
function (velm_gzip source output)
    add_custom_command (OUTPUT "${output}"
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh "${source}" "${output}"
        DEPENDS "${source}"
        VERBATIM)
endfunction()
set (velm_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
set (velm_manual "${CMAKE_BINARY_DIR}/packaging/orvo-velm.1.gz")
velm_gzip ("${CMAKE_SOURCE_DIR}/packaging/changelog" "${velm_changelog}")
velm_gzip ("${CMAKE_SOURCE_DIR}/packaging/orvo-velm.1" "${velm_manual}")
add_custom_target (velm_desktop_files ALL DEPENDS ${velm_icon_files} "${velm_changelog}" "${velm_manual}")

file (STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" velm_changelog_head LIMIT_COUNT 1)
if (NOT velm_changelog_head MATCHES "^orvo-velm \\(${PROJECT_VERSION}\\) ")
    message (WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()

install (DIRECTORY "${velm_icon_folder}" DESTINATION share/icons)
install (FILES packaging/copyright "${velm_changelog}" DESTINATION share/doc/orvo-velm)
install (FILES "${velm_manual}" DESTINATION share/man/man1)

# Registers the link handler where the files went. A staged install (DESTDIR, and so every
# package build) registers nothing: the package manager's triggers do it on the target
# machine. Missing tools are skipped; nothing here can fail the install.
install (CODE [[
    function (velm_run_quietly what tool)
        find_program (velm_tool_path ${tool} NO_CACHE)
        if (NOT velm_tool_path)
            message (STATUS "${what}: skipped, ${tool} is not installed")
            return()
        endif()
        execute_process (COMMAND "${velm_tool_path}" ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
        if (result EQUAL 0)
            message (STATUS "${what}: done")
        else()
            message (STATUS "${what}: ${tool} failed (${result}), left as it was")
        endif()
    endfunction()

    set (velm_home "$ENV{HOME}")
    set (velm_user_prefix OFF)
    if (NOT velm_home STREQUAL "" AND NOT velm_home STREQUAL "/")
        cmake_path (IS_PREFIX velm_home "${CMAKE_INSTALL_PREFIX}" NORMALIZE velm_user_prefix)
    endif()

    if ("$ENV{DESTDIR}" STREQUAL "")
        set (velm_share "${CMAKE_INSTALL_PREFIX}/share")
        velm_run_quietly ("Desktop database" update-desktop-database -q "${velm_share}/applications")
        if (EXISTS "${velm_share}/icons/hicolor/index.theme")
            velm_run_quietly ("Icon cache" gtk-update-icon-cache -q -f "${velm_share}/icons/hicolor")
        endif()
        if (velm_user_prefix)
            velm_run_quietly ("orvo-velm:// links for this user" xdg-mime default orvo-velm.desktop
                              x-scheme-handler/orvo-velm)
        endif()
    endif()
]])

# The Debian package: the same files below /usr, with the libraries found by dpkg-shlibdeps
# and the ones the framework opens at run time, named by hand.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME orvo-velm)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_VENDOR Orvonic)
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of Orvonic's store for audio plug-ins")
set (CPACK_PACKAGE_DESCRIPTION "Orvo Velm signs you in to your Orvonic store account through the browser,
shows the catalogue and your library, downloads installers that are checked
byte for byte before they run, installs, updates and uninstalls your plug-ins,
keeps an inbox of messages and offers, and keeps itself up to date with signed
releases. It opens orvo-velm:// links from the store's site.")
set (CPACK_PACKAGE_FILE_NAME "orvo-velm_${PROJECT_VERSION}_amd64")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_SET_DESTDIR ON)
set (CPACK_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELM_PACKAGE_MAINTAINER}")
set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, xdg-utils, desktop-file-utils")
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin, hicolor-icon-theme")
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include (CPack)

if (VELM_BUILD_TESTS)
    foreach (check deb-package install-prefix)
        add_test (NAME packaging.${check} COMMAND bash "${CMAKE_SOURCE_DIR}/tests/packaging/${check}.sh" "${CMAKE_BINARY_DIR}")
        set_tests_properties (packaging.${check} PROPERTIES TIMEOUT 300)
    endforeach()
endif()
