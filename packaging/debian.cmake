# The Debian package: in a configured build folder, `cpack -G DEB` gives
# vezuzada_<version>_<architecture>.deb, which `apt-get install ./vezuzada_*.deb`
# installs with its dependencies. It holds whatever `cmake --install` installs,
# under /usr.
set(VZ_MAINTAINER "Vezuzada developers <vezuzada@vezuzada.invalid>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")

# What Debian expects beside the programs: manual pages compressed (gzip -9n:
# no name or time inside, the same bytes at every build), the copyright in
# the machine-readable format, and the changelog of this native package.
find_program(VZ_GZIP gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
set(VZ_GZIPPED)
foreach(file IN LISTS VZ_MAN_PAGES ITEMS ${PROJECT_BINARY_DIR}/packaging/changelog)
  get_filename_component(name ${file} NAME)
  get_filename_component(file ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  set(gzipped ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${VZ_GZIP} ${file} ${gzipped}
    DEPENDS ${file} VERBATIM)
  list(APPEND VZ_GZIPPED ${gzipped})
  if(name MATCHES "\\.1$")
    install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(vz_package_docs ALL DEPENDS ${VZ_GZIPPED})
set(VZ_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vezuzada)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${VZ_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vezuzada)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VZ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "font metrics report and catalogue, in a window and on the command line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vezuzada writes, for a folder of TrueType fonts, a text report of one row per
font: file name, size and date, the naming-table strings and the OS/2
metrics, every cell ended by '|'. The window program vezuzada and the command
vezuzada-scan write the same report.
.
vezuzada-scan also reads every font file of folders, files and lists of
paths into csv or jsonl rows or an html catalogue: TrueType and OpenType (OTF)
fonts, TrueType collections (TTC), WOFF and WOFF2 web fonts, with the fields
of their tables, their naming strings and what their character maps cover.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) names the library packages the programs link with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in the user's language, the desktop's file opener, the
# stand-in for the design font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(BUILD_TESTING)
  add_test(NAME Package.DebCarriesTheInstallAndRuns
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_COMMAND}
            ${PROJECT_BINARY_DIR} ${VZ_UI})
  set_tests_properties(Package.DebCarriesTheInstallAndRuns PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
