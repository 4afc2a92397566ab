/*
 * Finds the template a report is made from, builds its document, and carries report definitions
 * between the open event and report files. CreateReportDocument gets its path from
 * ReportTemplatePath and asks a second time for the default template when the named one does not
 * exist. SaveReport and ImportReport handle the XML whole in memory, so a target file or the event
 * is touched only once the content is ready. Failures found here are thrown as EInOutError.
 */
#include "reports/reportfiles.h"

#include "event/eventdata.h"
#include "event/eventparser.h"
#include "event/reportlist.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "platform/atomicfile.h"
#include "reports/reportdocument.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

QString ReportTemplatePath(const QString& templatename)
{
    const QString name = templatename.isEmpty() ? QStringLiteral("process_report.xml") : templatename;
    // Either kind of slash is refused whatever the platform, so "a/b.xml" and "a\b.xml" both give
    // an empty path, which callers must test for.
    if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    return TemplatesFolderPath(name);
}

std::unique_ptr<TOV_Document> CreateReportDocument(TProgramState* state, TOV_Report* report)
{
    QString path = ReportTemplatePath(report ? report->TemplateName() : QString());
    // Reports of older files name templates that are not shipped: they are
    // made from the template of every new report.
    if (!path.isEmpty() && !QFileInfo(path).exists())
        path = ReportTemplatePath(QString());
    // isFile also turns down a folder that bears the template's name, which the exists test above
    // lets through.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EInOutError(TemplateUnreadableText(path.isEmpty() ? report->TemplateName() : path));
    return std::make_unique<TOV_Document>(state, report, path);
}

void SaveReport(TOV_Report* report, const QString& fname)
{
    // The XML is built before the writer opens, so an exception from WriteXML leaves the target
    // untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteXmlLine(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    WriteXmlLine(buffer, "<orvanel-report>");
    report->WriteXML(buffer);
    WriteXmlLine(buffer, "</orvanel-report>");
    ov::AtomicFileWriter w(fname);
    if (!w.open() || !w.write(buffer.data()) || !w.commit())
        throw EInOutError(w.errorString());
}

void ImportReport(const QString& reportfile)
{
    QFile f(reportfile);
    if (!f.exists())
        return;
    // Throws on every call, so the checks below need no return after it.
    auto refuse = [&](const QString& reason) {
        throw EInOutError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_IMPORT_FAILED"),
                                           QStringLiteral("The report file %s cannot be imported:\n%s"),
                                           {reportfile, reason}));
    };
    if (!f.open(QIODevice::ReadOnly))
        refuse(f.errorString());
    // Read no further than the cap, even from a file that grows meanwhile.
    const QByteArray bytes = f.read(MaxReportFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        refuse(f.errorString());
    // The one extra byte asked for tells the cases apart: 16777216 bytes pass, 16777217 are
    // refused.
    if (bytes.size() > MaxReportFileBytes)
        refuse(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_FILE_TOO_LARGE"),
                                QStringLiteral("the file is larger than %d MB"),
                                {static_cast<long long>(MaxReportFileBytes / (1024 * 1024))}));
    int added = 0;
    try {
        added = ParseReportXml(dynamic_cast<TEventDataset*>(OpenEvent()), bytes);
    } catch (const EEventFileError& e) {
        refuse(e.message());
    }
    if (added == 0)
        refuse(LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_IMPORT_NONE"),
                             QStringLiteral("It holds no report.")));
}
