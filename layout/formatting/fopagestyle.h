// The page style record a page master is set from (page size, margins of the
// body, header and footer, default font, break counts, paper bin). Documents
// hold two (first page, next pages) and fill them from XSI files, document
// styles and the PAGE_STYLE element. Lengths are millipoints.
#ifndef OVL_FORMATTING_FOPAGESTYLE_H
#define OVL_FORMATTING_FOPAGESTYLE_H

#include <cstdint>
#include <string>

struct TPRTPageStyle {
    int32_t pageWidth = 595276;   // 210 mm
    int32_t pageHeight = 841890;  // 297 mm
    int32_t bodyMarginLeft = 0;
    int32_t bodyMarginTop = 0;
    int32_t bodyMarginRight = 0;
    int32_t bodyMarginBottom = 0;
    int32_t headerMarginTop = 0;
    int32_t headerMarginLeft = 0;
    int32_t headerMarginRight = 0;
    int32_t footerMarginLeft = 0;
    int32_t footerMarginRight = 0;
    int32_t footerHeight = 0;
    double fontSize = 12.0;
    std::string fontName = "Arial";
    int32_t orphans = 0;
    int32_t widows = 0;
    int32_t tableOrphans = -1;
    int32_t tableWidows = 0;
    int32_t lineHeight = -100;
    std::string paperBin = "PAPERBIN1";
    std::string printerOrientation;
};

#endif
