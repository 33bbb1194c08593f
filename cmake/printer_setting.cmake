# The printer settings read as the program reads them: a small tool built
# from the program's own reading (adapters/printer/printer_address.cpp and
# adapters/printer/printer_timeout.cpp) and run on them. A setting it refuses
# stops the configure step with what is wrong and the forms it takes.

# The tool, built once a configure run from the sources as they are now,
# for the machine the configure step runs on.
function(qrv_printer_setting_check result)
  set(tool_dir ${PROJECT_BINARY_DIR}/printer_setting_check)
  set(tool ${tool_dir}/printer_setting_check)
  # Not named like try_compile's verdict below, which an unset variable
  # would fall back to: its cache entry from the configure run before.
  get_property(tool_built GLOBAL PROPERTY qrv_printer_setting_check_built)
  if(NOT tool_built)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/printer_setting_check.cpp ${PROJECT_SOURCE_DIR}/adapters/printer/printer_address.cpp
                ${PROJECT_SOURCE_DIR}/adapters/printer/printer_timeout.cpp)
    if(CMAKE_CROSSCOMPILING)
      # Run here, so built for the machine that builds (CXX_FOR_BUILD, as
      # Debian's cross builds name its compiler), not for the one the
      # program is for.
      set(build_cxx "$ENV{CXX_FOR_BUILD}")
      if(build_cxx STREQUAL "")
        set(build_cxx c++)
      endif()
      file(MAKE_DIRECTORY ${tool_dir})
      execute_process(COMMAND ${build_cxx} -std=c++20 -I${PROJECT_SOURCE_DIR}/adapters ${sources} -o ${tool}
        RESULT_VARIABLE status OUTPUT_VARIABLE build_log ERROR_VARIABLE build_log)
      if(status EQUAL 0)
        set(built TRUE)
      else()
        set(built FALSE)
      endif()
    else()
      # try_compile keeps its verdict in the cache and compiles nothing while
      # the verdict is there: forgotten first, so that the tool is built
      # from the sources as they are now.
      unset(built CACHE)
      try_compile(built ${tool_dir}/build
        SOURCES ${sources}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/adapters"
        CXX_STANDARD 20
        CXX_STANDARD_REQUIRED ON
        OUTPUT_VARIABLE build_log
        COPY_FILE ${tool})
    endif()
    if(NOT built)
      message(FATAL_ERROR "The printer settings' reading did not build:\n${build_log}")
    endif()
    set_property(GLOBAL PROPERTY qrv_printer_setting_check_built TRUE)
  endif()
  set(${result} ${tool} PARENT_SCOPE)
endfunction()

# Reads the printer DEVICE and TIMEOUT settings, or stops the configure
# step. Sets in the caller's scope:
#   <out>_KIND       device_file, cups or socket
#   <out>_FOR_DOCKS  TRUE when a package may print there: a destination, a
#                    network printer or a device under /dev
#   <out>_KIND_TEXT  the kind in words, for the configure summary
#   <out>_SECONDS    the timeout in seconds
#   <out>_FORMS      the printer settings the program takes, in words
function(qrv_read_printer_settings device timeout out)
  qrv_printer_setting_check(tool)
  execute_process(COMMAND ${tool} "${device}" "${timeout}"
    RESULT_VARIABLE status OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${answer}")
  endif()
  list(GET answer 0 kind)
  list(GET answer 1 for_docks)
  list(GET answer 2 kind_text)
  list(GET answer 3 seconds)
  list(GET answer 4 forms)
  foreach(field KIND FOR_DOCKS KIND_TEXT SECONDS FORMS)
    string(TOLOWER ${field} variable)
    set(${out}_${field} "${${variable}}" PARENT_SCOPE)
  endforeach()
endfunction()
