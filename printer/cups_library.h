// libcups, loaded when a report first prints through CUPS: a program at
// its menu and in its form maps none of it, and a machine without libcups
// runs all but its printing. Once loaded it stays, since libcups keeps
// state of its own that it cannot give back.
#pragma once

#include <cups/cups.h>

namespace qrv {

// The calls the CUPS printer makes, as libcups declares them.
struct CupsLibrary {
  decltype(&::cupsAddOption) cupsAddOption;
  decltype(&::cupsCancelJob2) cupsCancelJob2;
  decltype(&::cupsCopyDestInfo) cupsCopyDestInfo;
  decltype(&::cupsCreateJob) cupsCreateJob;
  decltype(&::cupsDoRequest) cupsDoRequest;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::cupsFindDestDefault) cupsFindDestDefault;
  decltype(&::cupsFinishDocument) cupsFinishDocument;
  decltype(&::cupsFreeDestInfo) cupsFreeDestInfo;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsFreeOptions) cupsFreeOptions;
  decltype(&::cupsGetDestMediaByName) cupsGetDestMediaByName;
  decltype(&::cupsGetDestMediaDefault) cupsGetDestMediaDefault;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsLastError) cupsLastError;
  decltype(&::cupsServer) cupsServer;
  decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2;
  decltype(&::cupsStartDocument) cupsStartDocument;
  decltype(&::cupsUser) cupsUser;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData;
  decltype(&::httpAssembleURIf) httpAssembleURIf;
  decltype(&::httpClose) httpClose;
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::httpSetTimeout) httpSetTimeout;
  decltype(&::ippAddString) ippAddString;
  decltype(&::ippDelete) ippDelete;
  decltype(&::ippFindAttribute) ippFindAttribute;
  decltype(&::ippGetCount) ippGetCount;
  decltype(&::ippGetInteger) ippGetInteger;
  decltype(&::ippGetString) ippGetString;
  decltype(&::ippNewRequest) ippNewRequest;
  decltype(&::ippPort) ippPort;
  decltype(&::pwgMediaForLegacy) pwgMediaForLegacy;
  decltype(&::pwgMediaForPPD) pwgMediaForPPD;
  decltype(&::pwgMediaForPWG) pwgMediaForPWG;
};

// The loaded library; nullptr when it cannot be loaded (libcups2 missing,
// or a call missing from it).
const CupsLibrary* cups_library();

// The loaded library, for code that runs only once cups_library() has
// given one.
inline const CupsLibrary& cups() { return *cups_library(); }

}  // namespace qrv
