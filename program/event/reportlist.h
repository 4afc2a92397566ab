#pragma once
// The event's saved reports, as far as the event needs them: a list of
// reports (template name, description, a data set of the report's fields)
// that the event file reads and writes. The report windows and the
// interpreter build on it.
//
// The list owns its reports and is the only one that frees them: a report
// that goes is announced first (the event's reportAboutToBeRemoved, the report
// still whole), its holders are released (TRef<TOV_Report>), then it is
// freed. Windows keep a TRef or look reports up in the list.

#include "foundation/dataset.h"
#include "foundation/objectref.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TEventDataset;

class TOV_Report : public TRefTarget {
public:
    TOV_Report(const QString& templatename, const QString& description);

    const QString& TemplateName() const { return FTemplate; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& d) { FDescription = d; }
    TGenericDataSet* FReportData() { return &FData; }
    // <report template=.. description=..>, <report-data> fields, </report>.
    void WriteXML(QIODevice& textfile);

private:
    QString FTemplate;
    QString FDescription;
    TGenericDataSet FData;
};

class TReportList {
public:
    TReportList() = default;
    ~TReportList();
    TReportList(const TReportList&) = delete;
    TReportList& operator=(const TReportList&) = delete;

    // The event whose notices announce the reports that go.
    void SetOwnerEvent(TEventDataset* event) { FEvent = event; }

    int Count() const { return static_cast<int>(FReports.size()); }
    TOV_Report* ReportAt(int index) const;
    // Removes every report, the last first, each announced.
    void Clear();
    // A new report with an empty data set.
    TOV_Report* AddReportInternal(const QString& templatename, const QString& description);
    // Announces the report, releases its holders, takes it out of the list
    // and frees it; false (nothing done) when the list does not hold it.
    bool RemoveReport(TOV_Report* report);
    int IndexOf(const TOV_Report* report) const;
    // The reports section; throws EInOutError.
    void WriteXML(QIODevice& textfile);

private:
    void announceRemoval(TOV_Report* report);

    std::vector<std::unique_ptr<TOV_Report>> FReports;
    TEventDataset* FEvent = nullptr;
};
