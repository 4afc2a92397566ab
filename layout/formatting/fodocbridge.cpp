/*
 * Passes requests from formatting objects and areas on to their document, so that callers need
 * neither the full document class nor a null test of their own. With a null document, queries
 * answer with fixed defaults and commands do nothing. No state is kept here.
 */
#include "formatting/fodocbridge.h"

#include "formatting/document.h"

namespace fodoc {

TPRTRenderer* renderer(const TPRTDocument* document) { return document != nullptr ? document->GetRenderer() : nullptr; }

double version(const TPRTDocument* document) { return document != nullptr ? document->Version() : 3.0; }

bool in_variable_text(const TPRTDocument* document) { return document != nullptr && document->InVariableText(); }

void set_variable_text(TPRTDocument* document, bool on)
{
    if (document != nullptr)
        document->SetVariableText(on);
}

void forget_object(TPRTDocument* document, TPRTFOObj* object)
{
    if (document != nullptr)
        document->ForgetObject(object);
}

TPRTFOPageMaster* first_page_master(const TPRTDocument* document)
{
    return document != nullptr ? document->FirstPageMaster() : nullptr;
}

double default_font_size(const TPRTDocument* document)
{
    return document != nullptr ? document->DefaultFontSize() : 12.0;
}

std::string default_text_color(const TPRTDocument* document)
{
    // Equals the default of TPRTDocument::DefaultTextColor; the two have to change together.
    return document != nullptr ? document->DefaultTextColor() : std::string(1, 'G');
}

void report_error(TPRTDocument* document, int code, const std::string& message)
{
    if (document != nullptr)
        document->ReportError(code, message);
}

}  // namespace fodoc
