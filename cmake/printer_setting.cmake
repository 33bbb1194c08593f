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
# step. Sets in the caller's scope <out>_<NAME> for each NAME of the tool's
# answer (cmake/printer_setting_check.cpp says what each means: KIND,
# THROUGH_CUPS, FOR_DOCKS, SECONDS, ...), and <out>_ANSWER, the answer
# whole, one NAME=VALUE line each.
function(qrv_read_printer_settings device timeout out)
  qrv_printer_setting_check(tool)
  execute_process(COMMAND ${tool} "${device}" "${timeout}"
    RESULT_VARIABLE status OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${answer}")
  endif()
  string(REGEX MATCHALL "(^|\n)[A-Z_]+=" names "${answer}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^\n?([A-Z_]+)=$" "\\1" name "${name}")
    string(REGEX MATCH "(^|\n)${name}=([^\n]*)" line "${answer}")
    set(${out}_${name} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
  set(${out}_ANSWER "${answer}" PARENT_SCOPE)
endfunction()
