// How the exported C interface makes documents for an output format: a
// layout-XML document for "XML" or none, a report-markup document for the
// formats of the output drivers. Tests put a maker of their own in place.
#ifndef OVL_API_EXPORTS_DOCUMENT_H
#define OVL_API_EXPORTS_DOCUMENT_H

#include <string>

class TPRTDocument;

// A new layout-XML document.
TPRTDocument* new_layout_xml_document();

// A new report-markup document writing the output format; null when the
// renderer refused the format (formatKnown false). A null document with
// formatKnown set means the format is known but this build cannot make its
// document (a driver that is not part of it).
TPRTDocument* new_report_document(const std::string& outputFormat, bool& formatKnown);

// How lyt_doc_create and lyt_doc_load make documents. The default maker
// takes a layout-XML document for an empty or "XML" format (any case), else
// a report-markup document. Tests install their own; null restores the default.
using TDocumentMaker = TPRTDocument* (*)(const std::string& outputFormat, bool& formatKnown);
void set_document_maker(TDocumentMaker maker);
TPRTDocument* make_document(const std::string& outputFormat, bool& formatKnown);

#endif
