#pragma once
// A report document of the layout library as the report tests start one.

#include "reports/ovlayoutdll.h"

// A PGX report document in UTF-8 whose page style is A4; 0 when the library
// makes none.
inline lyt_dochandle NewA4ReportDocument(TOVLayoutDLL& dll)
{
    const lyt_dochandle h = dll.doc_create(QStringLiteral("ovdoc"), QStringLiteral("PGX"));
    if (h == 0)
        return 0;
    dll.doc_setencoding(h, "UTF-8");
    dll.rpt_startelement(h, "PAGE_STYLE");
    dll.rpt_setattribute(h, "page_width", "210mm");
    dll.rpt_setattribute(h, "page_height", "297mm");
    dll.rpt_endelement(h, "PAGE_STYLE");
    return h;
}
