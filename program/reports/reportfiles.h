#pragma once
// The event's reports as the report road uses them: the template a report
// is made from, its document, and the report file (.ovx) written and read.

#include <QString>

#include <memory>

class TOV_Report;
class TOV_Document;
class TProgramState;

// The template file of a report in the templates folder of the program's
// configuration ("process_report.xml" for an empty name). Only plain file
// names are looked up there: a name with a folder part or ".." gives an
// empty path.
QString ReportTemplatePath(const QString& templatename);

// The document of a report of the open event of `state`, made from its
// template ("process_report.xml" when the named template is not in the
// templates folder). Throws EOvError when the template is missing or not
// well-formed.
std::unique_ptr<TOV_Document> CreateReportDocument(TProgramState* state, TOV_Report* report);

// Writes the report file; throws EInOutError when it cannot be written (an
// existing file is then left as it was).
void SaveReport(TOV_Report* report, const QString& fname);

// Adds the reports of a report file to the open event and marks it
// modified (a missing file is ignored). Only report definitions are taken.
// Throws EInOutError, the event left as it was, for a file that cannot be
// read, is larger than MaxReportFileBytes, does not parse or holds no
// report.
inline constexpr qint64 MaxReportFileBytes = 16 * 1024 * 1024;
void ImportReport(const QString& reportfile);
