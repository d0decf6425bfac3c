# The Debian package: in a configured build folder, `cpack -G DEB` gives
# vezuzada_<version>_<architecture>.deb, which `apt-get install ./vezuzada_*.deb`
# installs with its dependencies. It holds whatever `cmake --install` installs,
# under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vezuzada)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vezuzada developers <vezuzada@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "TrueType font metrics report, in a window and on the command line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vezuzada writes, for a folder of TrueType fonts, a text report of one row per
font: file name, size and date, the naming-table strings and the OS/2
metrics, every cell ended by '|'. The window program vezuzada and the command
vezuzada-scan write the same report.")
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
