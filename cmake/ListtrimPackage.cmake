# `cpack` in the build folder makes a Debian package of what `cmake --install`
# installs. Its dependencies are computed from the program's libraries, plus
# Qt's German translations, which the program loads at start.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME listtrim)
set(CPACK_PACKAGE_CONTACT "${LISTTRIM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LISTTRIM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pfade in semikolon-getrennten Listen kürzen")
set(CPACK_PACKAGE_DESCRIPTION
    "Ein kleines Fenster, das eine semikolon-getrennte Liste lädt, die Pfade in\n\
ihrer achten Spalte am letzten Schrägstrich kürzt und die ersten acht Spalten\n\
als neue Liste speichert.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
include(CPack)
