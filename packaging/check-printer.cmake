# Run by CPack before it builds a package: a package is for docks, so its
# printer must be a real device or destination, not a scratch file left in
# the build's cache by a trial run (the configure step judged which).
if(CPACK_QRV_PRINTER_FOR_DOCKS)
  return()
endif()
message(FATAL_ERROR
  "This build prints to ${CPACK_QRV_PRINTER}, which is no printer device or destination: "
  "a package of it would print there on every dock. Configure a build folder of its own "
  "for the package (cmake -S . -B build-package -DPRINTER_DEVICE=...).")
