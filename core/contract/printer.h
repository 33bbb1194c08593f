// The printer channel: the report's items.
#pragma once

#include "contract/call_site.h"
#include "contract/text.h"

namespace qrv {

// The printed page: 66 lines, one 11-inch sheet at six lines to the inch.
inline constexpr int page_lines = 66;

// One item to the printer; printer_line then sends CR LF.
void printer_text(const Text& text, CallSite site = CallSite::here());
void printer_line(const Text& text = {}, CallSite site = CallSite::here());

}  // namespace qrv
