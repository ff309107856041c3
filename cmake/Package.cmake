# The Debian package (make package): the program, the sample-data tool, the
# schema scripts, the manual, the icon, the desktop entry and the AppStream
# metadata, installed under /usr.

# Installing builds only what it installs: the package needs two programs,
# not every example and benchmark of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(GNUInstallDirs)
install(TARGETS tarsk tarsk_sample_data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its manual in <prefix>/share/tarsk.
install(FILES docs/manual.md DESTINATION ${CMAKE_INSTALL_DATADIR}/tarsk)
install(FILES schema/sqlite.sql schema/postgresql.sql schema/sqlserver.sql
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tarsk/schema)
install(FILES desktop/icons/tarsk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${TARSK_ICON_SIZES})
  install(FILES desktop/icons/tarsk-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarsk.png)
endforeach()
install(FILES desktop/local.tarsk.Tarsk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/local.tarsk.Tarsk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarsk)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "tarsk developers <tarsk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep parent records and their children")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop database program for two related tables, parents and their children, on an embedded SQLite database or a PostgreSQL server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform
# plugins (loaded, not linked) must be named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
