// A three-page document that uses every kind of drawing the PDF driver
// writes: text in the 14 built-in fonts, rotated text, lines, rectangles,
// polygons, paths with curves, both fill rules, colours, rectangle, polygon
// and path clips and path transforms, on A4 portrait and landscape pages.
// It draws through the driver interface, so the same document can go
// straight to PDF or through PGX first.
#ifndef OV_TESTS_LAYOUT_PDF_SAMPLEDOCUMENT_H
#define OV_TESTS_LAYOUT_PDF_SAMPLEDOCUMENT_H

#include <string>
#include <vector>

#include "drivers/outputdriver.h"

// Draws the pages; startdocument has run, enddocument and finish are the
// caller's.
void draw_sample_document(TPRTOutputDriver& driver);

// Lines of text the document shows in the fonts that pdftotext can read
// back (UTF-8).
std::vector<std::string> sample_document_texts();

#endif
