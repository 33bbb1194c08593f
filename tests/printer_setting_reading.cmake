# Prints the build's reading of the printer setting SETTING as
# kind|path|name|host|port, for the test that holds it to the program's.
include(${MODULE})
qrv_printer_setting("${SETTING}" it)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${it_KIND}|${it_PATH}|${it_NAME}|${it_HOST}|${it_PORT}")
