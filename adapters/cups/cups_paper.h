// The paper a CUPS job prints on, and the text filter's page options for
// it: the job names its paper, so that the layout and the filter cannot
// take different sheets.
#pragma once

#include <cups/cups.h>

namespace qrv {

// Adds to `options` (`count` of them) the page options of the job's paper
// on `dest`: cpi, lpi, the page margins, no pretty printing, and the media;
// gives back the new count.
int add_page_options(http_t* http, cups_dest_t* dest, int count, cups_option_t** options);

}  // namespace qrv
