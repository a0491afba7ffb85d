# Installing like any other desktop program, and a Debian package of it.
include(GNUInstallDirs)

install(TARGETS korva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/korva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/korva.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/korva-case.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# For administrators who set up a database for Korva by hand.
install(FILES ${PROJECT_SOURCE_DIR}/src/store/korva-database.sql DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME "korva")
set(CPACK_PACKAGE_VENDOR "Korva")
set(CPACK_PACKAGE_CONTACT "${KORVA_SUPPORT_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korva <${KORVA_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Semantisches Differential mit Faktorenanalyse")
set(CPACK_PACKAGE_DESCRIPTION "Führt ein semantisches Differential am ganzen Bildschirm durch und wertet die Antworten sofort aus: Kennwerte und Korrelationen der Skalen, fünf Hauptfaktoren, Faktorenwerte der Begriffe, als Tabellen und Grafiken, die sich drucken lassen, und als Bericht im PDF-Format.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
# The Qt libraries are found by dpkg-shlibdeps (Debian's libqt6gui6 brings the X11 and offscreen
# platform plugins); the fonts the layouts are measured with, Qt's German texts (file dialogs,
# context menus) and the file types' German names in the file dialogs are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-liberation, qt6-translations-l10n, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
include(CPack)
