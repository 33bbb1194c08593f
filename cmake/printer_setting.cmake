# The printer setting's one reading on the build's side, the same as the
# program's own (printer/printer_address.cpp; a test holds the two to each
# other). Sets in the caller's scope:
#   <out>_KIND       device_file, cups, socket, or invalid
#   <out>_PATH       the device file's path
#   <out>_NAME       the CUPS destination, empty for the default one
#   <out>_HOST       the network printer's host (an IPv6 address without [])
#   <out>_PORT       its port, 9100 unless given
#   <out>_FOR_DOCKS  TRUE when a package may print there: a destination, a
#                    network printer or a device under /dev
#   <out>_KIND_TEXT  the kind in words, for the configure summary
function(qrv_printer_setting setting out)
  set(kind invalid)
  set(path "")
  set(name "")
  set(host "")
  set(port "")
  set(for_docks FALSE)
  if(setting STREQUAL "cups")
    set(kind cups)
    set(kind_text "the default CUPS destination")
  elseif(setting MATCHES "^cups:(.*)$")
    set(kind cups)
    set(name "${CMAKE_MATCH_1}")
    set(kind_text "a CUPS destination")
  elseif(setting MATCHES "^socket://")
    set(kind_text "no network printer: socket://HOST[:PORT] is the form")
    if(setting MATCHES "^socket://(\\[([0-9A-Fa-f:.]+)\\]|([^]/:[]+))(:([0-9]+))?/?$")
      set(kind socket)
      set(kind_text "a network printer (AppSocket)")
      set(host "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      set(port "${CMAKE_MATCH_5}")
      if(port STREQUAL "")
        set(port 9100)
      endif()
    endif()
  elseif(NOT setting STREQUAL "")
    set(kind device_file)
    set(path "${setting}")
    set(kind_text "a device file")
  else()
    set(kind_text "no printer")
  endif()
  if(kind MATCHES "^(cups|socket)$" OR setting MATCHES "^/dev/.")
    set(for_docks TRUE)
  endif()
  foreach(field KIND PATH NAME HOST PORT FOR_DOCKS KIND_TEXT)
    string(TOLOWER ${field} variable)
    set(${out}_${field} "${${variable}}" PARENT_SCOPE)
  endforeach()
endfunction()
