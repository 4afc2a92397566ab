#pragma once
// The event's saved reports, as far as the event needs them: a list of
// reports (template name, description, a data set of the report's fields)
// that the event file reads and writes. The report windows and the
// interpreter build on it.

#include "foundation/dataset.h"
#include "foundation/objectref.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;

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

    int Count() const { return static_cast<int>(FReports.size()); }
    TOV_Report* ReportAt(int index) const;
    void Clear();
    // A new report with an empty data set.
    TOV_Report* AddReportInternal(const QString& templatename, const QString& description);
    // Takes the report out of the list and frees it; false (nothing freed)
    // when the list does not hold it. Windows showing the report let go of
    // it before.
    bool RemoveReport(TOV_Report* report);
    int IndexOf(const TOV_Report* report) const;
    // The reports section; throws EInOutError.
    void WriteXML(QIODevice& textfile);

private:
    std::vector<std::unique_ptr<TOV_Report>> FReports;
};
