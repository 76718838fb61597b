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

# Once the files are staged: the programs without a .comment section, and
# the lintian overrides, which belong to the package alone.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ListtrimPackageFinish.cmake)
set(CPACK_LISTTRIM_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_LISTTRIM_PROGRAMS
    ${CMAKE_INSTALL_BINDIR}/listtrim ${CMAKE_INSTALL_LIBEXECDIR}/listtrim/listtrim-window)
set(CPACK_LISTTRIM_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/share/listtrim.lintian-overrides)
include(CPack)
