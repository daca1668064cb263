# `make package`: one Debian package of the whole suite, made by CPack from the install rules.
# The libraries the programs link are found by dpkg-shlibdeps; what they load or call at run time
# without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelorin-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pelorin developers <pelorin@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sakura Script viewer and SSTP server with seven companion tools")
# The extended description as Debian's tools read it: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Pelorin plays the Sakura Script that desktop-mascot (\"ghost\") programs send it\n"
    "through SSTP, with two characters, their surfaces and two speech balloons.\n"
    "Kavrel manages the installed ghosts, Melodane plays songs and sends their\n"
    "lyrics, Vemmick checks ghost definitions strictly, Tablino renders surface\n"
    "tables, Ferrund relays SSTP from TCP, Glyphane edits the viewer's font file\n"
    "and Pausel writes explicit wait tags into scripts. sstp-send sends a script\n"
    "from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugins Qt opens its windows with (X11, and Wayland without an X server),
# Qt's own translations for its dialogs, and the Japanese fonts the programs name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n, fonts-ipafont-gothic, fonts-ipafont-mincho")
# Melodane decodes songs through GStreamer; links and definitions open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gstreamer1.0-plugins-ugly")
include(CPack)
