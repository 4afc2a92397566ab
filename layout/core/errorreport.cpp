/*
 * Forwards each report to one process-wide function pointer, and drops it while that pointer is
 * null.
 */
#include "core/errorreport.h"

namespace {

TErrorReporter g_reporter = nullptr;

}  // namespace

void set_error_reporter(TErrorReporter reporter) { g_reporter = reporter; }

void report_document_error(TPRTDocument* owner, int code, const std::string& message, bool setErrorFlag)
{
    if (g_reporter)
        g_reporter(owner, code, message, setErrorFlag);
}
