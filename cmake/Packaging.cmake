# Install rules and the Debian package (cpack -G DEB, scripts/package).
include(GNUInstallDirs)
# cpack installs what scripts/package built (the program and these files), not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(TALIRKA_APP_ID cz.talirka.Talirka)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${PROJECT_BINARY_DIR}/packaging)

configure_file(${pkg}/${TALIRKA_APP_ID}.metainfo.xml.in ${gen}/${TALIRKA_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg}/talirka.1 ${gen}/talirka.1 @ONLY)
configure_file(${pkg}/changelog ${gen}/changelog @ONLY)
# Debian wants these compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${gen}/talirka.1.gz ${gen}/changelog.gz
  COMMAND gzip -9n -c ${gen}/talirka.1 > ${gen}/talirka.1.gz
  COMMAND gzip -9n -c ${gen}/changelog > ${gen}/changelog.gz
  DEPENDS ${gen}/talirka.1 ${gen}/changelog)
add_custom_target(talirka-package-files ALL DEPENDS ${gen}/talirka.1.gz ${gen}/changelog.gz)
file(WRITE ${gen}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/talirka/talirka.ini\n")

install(TARGETS talirka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installation SQL of the database and of the web menu server; this folder also tells the
# program that it runs installed (core::isInstalledLayout).
install(FILES src/schema/install.sql src/schema/webmenu.sql src/schema/accounts.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/talirka)
install(FILES ${pkg}/talirka.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/talirka)
install(FILES ${pkg}/${TALIRKA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${TALIRKA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg}/icons/talirka.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${pkg}/icons/talirka-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME talirka.png)
endforeach()
install(FILES ${gen}/talirka.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg}/copyright ${gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Our own text for a failed mysql_init is the client library's, which lintian takes for a copy of it.
install(FILES ${pkg}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME talirka)
# The help documents, when the target "manual" has made them.
set(TALIRKA_HELP_DOCS_DIR ${PROJECT_BINARY_DIR}/manual CACHE PATH "Where the target manual writes the help documents")
install(FILES ${TALIRKA_HELP_DOCS_DIR}/talirka.pdf ${TALIRKA_HELP_DOCS_DIR}/zmeny.pdf
        DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
# Installed, not enabled: one machine of the installation runs the backup.
install(FILES ${pkg}/talirka-zaloha.service ${pkg}/talirka-zaloha.timer DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talirka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "food store and menu of a school canteen")
# The long description below the summary; CPack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Talírka keeps the food store and the menu of a school canteen: goods
received and issued, stock cards, recipe norms, the weekly menu with
allergens, the store's reports, backups and data checks. Several
workstations share one MariaDB or MySQL database.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Talírka <podpora@talirka.cz>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The backup runs mysqldump; Qt's dialogs speak Czech with the translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mariadb-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${gen}/conffiles)
include(CPack)
