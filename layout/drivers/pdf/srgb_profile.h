// The sRGB colour profile (ICC version 2) that a PDF/A file names as the
// destination of its output intent.
#ifndef OVL_DRIVERS_PDF_SRGB_PROFILE_H
#define OVL_DRIVERS_PDF_SRGB_PROFILE_H

#include <string_view>

// The profile bytes, unmodified; static storage.
std::string_view srgb_icc_profile();

#endif
