// libcups, loaded when a report first prints through CUPS: a program at
// its menu and in its form maps none of it, and a machine without libcups
// runs all but its printing. Once loaded it stays, since libcups keeps
// state of its own that it cannot give back.
#pragma once

#include <cups/cups.h>

#include "loading/loaded_library.h"

namespace qrv {

// The calls the CUPS printer makes, each named once: CALL(name) for each.
#define QRV_CUPS_CALLS(CALL)    \
  CALL(cupsAddOption)           \
  CALL(cupsCancelJob2)          \
  CALL(cupsCopyDestInfo)        \
  CALL(cupsDoRequest)           \
  CALL(cupsEncodeOptions2)      \
  CALL(cupsEncryption)          \
  CALL(cupsFindDestDefault)     \
  CALL(cupsFreeDestInfo)        \
  CALL(cupsFreeDests)           \
  CALL(cupsFreeOptions)         \
  CALL(cupsGetDestMediaByName)  \
  CALL(cupsGetDestMediaDefault) \
  CALL(cupsGetNamedDest)        \
  CALL(cupsGetOption)           \
  CALL(cupsGetResponse)         \
  CALL(cupsLastError)           \
  CALL(cupsServer)              \
  CALL(cupsSetPasswordCB2)      \
  CALL(cupsStartDocument)       \
  CALL(cupsUser)                \
  CALL(cupsWriteRequestData)    \
  CALL(httpAssembleURIf)        \
  CALL(httpClose)               \
  CALL(httpConnect2)            \
  CALL(httpSetTimeout)          \
  CALL(ippAddInteger)           \
  CALL(ippAddString)            \
  CALL(ippAddStrings)           \
  CALL(ippDelete)               \
  CALL(ippFindAttribute)        \
  CALL(ippFindNextAttribute)    \
  CALL(ippGetCount)             \
  CALL(ippGetInteger)           \
  CALL(ippGetString)            \
  CALL(ippNewRequest)           \
  CALL(ippPort)                 \
  CALL(pwgMediaForLegacy)       \
  CALL(pwgMediaForPPD)          \
  CALL(pwgMediaForPWG)

// The calls as libcups declares them.
struct CupsLibrary {
  QRV_CUPS_CALLS(QRV_CALL_POINTER)
};

// The loaded library; nullptr when it cannot be loaded (libcups2 missing,
// or a call missing from it).
const CupsLibrary* cups_library();

// The loaded library, for code that runs only once cups_library() has
// given one.
inline const CupsLibrary& cups() { return *cups_library(); }

}  // namespace qrv
