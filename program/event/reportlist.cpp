// The event's saved reports.

#include "event/reportlist.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

#include <memory>

// ---------------------------------------------------------------------------
// Reports

TOV_Report::TOV_Report(const QString& templatename, const QString& description)
    : FTemplate(templatename), FDescription(description)
{
    // A new report starts from the program's defaults; a report read from a
    // file then takes its stored settings over them.
    FData.LoadDefaults(QStringLiteral("REPORTDATA"));
}

void TOV_Report::WriteXML(QIODevice& textfile)
{
    // Only the second attribute is trimmed, so that the closing bracket follows it without a
    // blank.
    WriteXmlLine(textfile,
                 "<report " + XmlAttr("template", FTemplate) + XmlAttr("description", FDescription).trimmed() + ">");
    WriteXmlLine(textfile, "<report-data>");
    FData.writexml(textfile);
    WriteXmlLine(textfile, "</report-data>");
    WriteXmlLine(textfile, "</report>");
}

// Goes through Clear so that each report is announced before it is freed, which the vector's own
// destructor would not do.
TReportList::~TReportList() { Clear(); }

TOV_Report* TReportList::ReportAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FReports[static_cast<size_t>(index)].get();
}

// Has to run before the report is freed, since both the listeners and its holders still use the
// pointer.
void TReportList::announceRemoval(TOV_Report* report)
{
    if (FEvent)
        emit FEvent->Notifier()->reportAboutToBeRemoved(report);
    report->ReleaseHolders();
}

// Each report is announced while still in the list and freed right after, from the last to the
// first, so no remaining report changes its position.
void TReportList::Clear()
{
    while (!FReports.empty()) {
        announceRemoval(FReports.back().get());
        FReports.pop_back();
    }
}

// The list keeps ownership. The returned pointer stays valid as the list grows, because the vector
// moves only the owning pointers and not the reports.
TOV_Report* TReportList::AddReportInternal(const QString& templatename, const QString& description)
{
    FReports.push_back(std::make_unique<TOV_Report>(templatename, description));
    return FReports.back().get();
}

bool TReportList::RemoveReport(TOV_Report* report)
{
    const int index = IndexOf(report);
    // A report that is not in the list is neither announced nor freed.
    if (index < 0)
        return false;
    announceRemoval(report);
    // Taken out before it is freed: whoever looks at the list while it goes
    // does not find it.
    std::unique_ptr<TOV_Report> gone = std::move(FReports[static_cast<size_t>(index)]);
    FReports.erase(FReports.begin() + index);
    gone.reset();
    return true;
}

int TReportList::IndexOf(const TOV_Report* report) const
{
    for (size_t i = 0; i < FReports.size(); ++i)
        if (FReports[i].get() == report)
            return static_cast<int>(i);
    return -1;
}

// An empty list still writes its opening and closing lines.
void TReportList::WriteXML(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<reports>");
    for (const auto& r : FReports)
        r->WriteXML(textfile);
    WriteXmlLine(textfile, "</reports>");
}
