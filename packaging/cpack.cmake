# cpack -G DEB: a Debian package whose dependencies dpkg-shlibdeps reads off
# the binary (libc, and libcups2 when it prints through CUPS).
set(CPACK_PACKAGE_NAME qrv100)
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "damage reports for deliveries that arrive damaged")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvane is the receiving dock's damage report. When a delivery arrives
damaged, the clerk starts it in a terminal, picks visible or concealed
damage and types fifteen facts of the delivery; it prints two identical
66-line copies of the report on the dock's printer (a device file, a CUPS
queue or a network printer) and offers another report. It stores nothing;
a report the printer cannot take is saved to a file instead of being lost.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libtinfo is loaded at run time to read the terminal's description, and
# libcups when a report prints through CUPS.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6")
if(printer_setting_KIND STREQUAL "cups")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcups2")
endif()
# The sound card is optional: ALSA is loaded at run time when it is there.
if(ALSA_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A package is refused when its printer is no device or destination.
set(CPACK_QRV_PRINTER "${printer}")
set(CPACK_QRV_PRINTER_FOR_DOCKS "${printer_setting_FOR_DOCKS}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/check-printer.cmake)
include(CPack)
