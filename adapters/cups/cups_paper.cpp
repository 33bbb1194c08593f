#include "cups/cups_paper.h"

#include <cstdio>
#include <string>

#include "cups/cups_library.h"
#include "printer/page_fit.h"

namespace qrv {

namespace {

double points(int hundredths_of_mm) { return hundredths_of_mm * 72.0 / 2540.0; }

// The media a name means, in any of the ways CUPS takes one: a PWG name
// (na_legal_8.5x14in), a legacy name (Legal) or a driver's (PPD) name.
const pwg_media_t* media_named(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  if (const pwg_media_t* media = cups().pwgMediaForPWG(name)) return media;
  if (const pwg_media_t* media = cups().pwgMediaForLegacy(name)) return media;
  return cups().pwgMediaForPPD(name);
}

// The media the job would print on without asking: the destination's own
// "media" (the user's lpoptions, or a media-default set on the queue),
// else the queue's media-default as the server reports it (which follows
// the driver's page size), in whatever name either was set.
const pwg_media_t* default_media(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  if (const pwg_media_t* media = media_named(cups().cupsGetOption("media", dest->num_options, dest->options)))
    return media;
  ipp_attribute_t* media_default = info == nullptr ? nullptr : cups().cupsFindDestDefault(http, dest, info, "media");
  return media_default == nullptr ? nullptr : media_named(cups().ippGetString(media_default, 0, nullptr));
}

// The paper the job prints on: its default media, with the printer's
// margins where it lists that size; where the queue names none, CUPS's own
// default media, and where even that cannot be known, US Letter, as CUPS
// itself assumes.
cups_size_t paper_for(http_t* http, cups_dest_t* dest) {
  cups_size_t size{};
  cups_dinfo_t* info = cups().cupsCopyDestInfo(http, dest);
  const pwg_media_t* media = default_media(http, dest, info);
  bool known = false;
  if (media != nullptr) {
    known =
        info != nullptr && cups().cupsGetDestMediaByName(http, dest, info, media->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    if (!known) size = cups_size_t{{}, media->width, media->length, 0, 0, 0, 0};
    std::snprintf(size.media, sizeof size.media, "%s", media->pwg);
    known = true;
  }
  if (!known)
    known = info != nullptr && cups().cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
  if (info != nullptr) cups().cupsFreeDestInfo(info);
  if (!known) size = cups_size_t{"na_letter_8.5x11in", 21590, 27940, 0, 0, 0, 0};
  return size;
}

}  // namespace

int add_page_options(http_t* http, cups_dest_t* dest, int count, cups_option_t** options) {
  const cups_size_t size = paper_for(http, dest);
  const PageLayout layout = layout_for(Sheet{points(size.width), points(size.length), points(size.left),
                                             points(size.right), points(size.top), points(size.bottom)});
  const auto add = [&](const char* name, const std::string& value) {
    count = cups().cupsAddOption(name, value.c_str(), count, options);
  };
  add("cpi", std::to_string(layout.characters_per_inch));
  add("lpi", std::to_string(layout.lines_per_inch));
  add("page-left", std::to_string(layout.left));
  add("page-right", std::to_string(layout.right));
  add("page-top", std::to_string(layout.top));
  add("page-bottom", std::to_string(layout.bottom));
  add("prettyprint", "false");
  add("media", size.media);
  return count;
}

}  // namespace qrv
