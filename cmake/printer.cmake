# Build settings: fixed into the program, nothing is read at run time. The
# printer is what PRINTER_DEVICE says; left empty, it is chosen anew at each
# configure: the default CUPS destination where libcups (libcups2-dev) is
# found, else the first parallel printer.
find_package(Cups QUIET)
set(PRINTER_DEVICE "" CACHE STRING
    "The printer: a device path (/dev/lp0, /dev/usb/lp0, a file), cups, cups:NAME or socket://HOST[:PORT]; empty: cups where libcups is found, else /dev/lp0")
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
# What the printer setting is, for the summary at the end.
include(cmake/printer_setting.cmake)
qrv_printer_setting("${printer}" printer_setting)
if(printer_setting_KIND STREQUAL "invalid")
  message(FATAL_ERROR "PRINTER_DEVICE=${printer}: ${printer_setting_KIND_TEXT}")
elseif(printer_setting_KIND STREQUAL "cups" AND NOT CUPS_FOUND)
  message(FATAL_ERROR "PRINTER_DEVICE=${printer} needs libcups: install libcups2-dev")
elseif(NOT printer_setting_FOR_DOCKS)
  message(WARNING "PRINTER_DEVICE=${printer} is not a device: this build is for trying the "
                  "program, and cpack refuses to package it.")
endif()
set(printer_kind "${printer_setting_KIND_TEXT}")
set(printer_summary "${printer}, ${printer_kind} (${printer_origin})")
