# Build settings: fixed into the program, nothing is read at run time. The
# printer is what PRINTER_DEVICE says; left empty, it is chosen anew at each
# configure: the default CUPS destination where libcups (libcups2-dev) is
# found, else the first parallel printer.
find_package(Cups QUIET)
set(PRINTER_DEVICE "" CACHE STRING "The printer; empty: cups where libcups is found, else /dev/lp0")
# A package's build (debian/rules sets it) refuses a printer that is no
# device or destination, such as a scratch file of a trial.
option(QRV_PACKAGE_BUILD "Build for a package: the printer must be a device or destination" OFF)
set(PRINTER_TIMEOUT "30" CACHE STRING
    "Seconds without progress before the printer is reported as not ready (1 to 3600)")
if(NOT PRINTER_DEVICE STREQUAL "")
  set(printer "${PRINTER_DEVICE}")
  set(printer_origin "set by PRINTER_DEVICE")
elseif(CUPS_FOUND)
  set(printer "cups")
  set(printer_origin "chosen by the build: libcups found")
else()
  set(printer "/dev/lp0")
  set(printer_origin "chosen by the build: no libcups, install libcups2-dev for CUPS")
endif()
# Read as the program reads them; a setting it refuses stops here.
include(cmake/printer_setting.cmake)
qrv_read_printer_settings("${printer}" "${PRINTER_TIMEOUT}" printer_setting)
# The forms the setting takes, as the program's reading words them.
set_property(CACHE PRINTER_DEVICE PROPERTY HELPSTRING
  "The printer: ${printer_setting_FORMS}; empty: cups where libcups is found, else /dev/lp0")
if(printer_setting_THROUGH_CUPS AND NOT CUPS_FOUND)
  message(FATAL_ERROR "PRINTER_DEVICE=${printer} needs libcups: install libcups2-dev")
elseif(NOT printer_setting_FOR_DOCKS AND QRV_PACKAGE_BUILD)
  message(FATAL_ERROR "PRINTER_DEVICE=${printer} is no printer device or destination: a package "
                      "of this build would print there on every dock. Name a device under /dev, "
                      "or another of: ${printer_setting_FORMS}.")
elseif(NOT printer_setting_FOR_DOCKS)
  message(WARNING "PRINTER_DEVICE=${printer} is not a device: this build is for trying the "
                  "program, and a package of it is refused.")
endif()
set(printer_summary "${printer}, ${printer_setting_KIND_TEXT} (${printer_origin})")
